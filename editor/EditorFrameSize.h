#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The area the editor is shown in, from which the preset dialogs take their
    size: the component that contains the editor, or the editor itself when
    nothing contains it (an editor on its own window). */
struct EditorFrameSize
{
    /** The frame's size; zero when there is no editor. */
    static juce::Rectangle<float> of (const juce::Component* editor)
    {
        if (editor == nullptr)
            return {};

        if (const auto* frame = editor->getParentComponent())
            return frame->getLocalBounds().toFloat();

        return editor->getLocalBounds().toFloat();
    }

    static float smallerSide (juce::Rectangle<float> frame) { return juce::jmin (frame.getWidth(), frame.getHeight()); }
    static float largerSide (juce::Rectangle<float> frame) { return juce::jmax (frame.getWidth(), frame.getHeight()); }
};
