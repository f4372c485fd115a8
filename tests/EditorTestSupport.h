#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "Editor.h"
#include "Processor.h"
#include "support/WrapperTypeScope.h"

/** Helpers for driving the product window without a host: a processor that
    acts as one deliverable, its editor, rectangles in editor coordinates and
    a loud block of audio. */
namespace EditorTestSupport
{
    inline void runMessages (int milliseconds = 20)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** A processor built as the given deliverable, with its editor open. */
    struct EditorFixture
    {
        explicit EditorFixture (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST3)
            : scope (wrapper), processor (std::make_unique<Processor>())
        {
        }

        ~EditorFixture()
        {
            closeEditor();
            processor.reset();
        }

        Editor& openEditor()
        {
            closeEditor();
            editor.reset (dynamic_cast<Editor*> (processor->createEditorIfNeeded()));
            return *editor;
        }

        void closeEditor()
        {
            if (editor == nullptr)
                return;
            processor->editorBeingDeleted (editor.get());
            editor.reset();
        }

        WrapperTypeScope scope;
        std::unique_ptr<Processor> processor;
        std::unique_ptr<Editor> editor;
    };

    /** The component's exact rectangle in the editor's coordinates. */
    inline juce::Rectangle<float> boundsInEditor (const juce::Component& editor, const FloatPrecision& precise)
    {
        const auto& component = dynamic_cast<const juce::Component&> (precise);
        const auto local = precise.getFloatBounds();
        if (auto* parent = component.getParentComponent())
            return local + editor.getLocalPoint (parent, juce::Point<float>());
        return local;
    }

    /** Runs one stereo block with the given level on both inputs. */
    inline void processLoudBlock (Processor& processor, float level = 0.5f, int numSamples = 256)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, level * std::sin (0.05f * (float) i));
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    /** Whether two rectangles agree within the tolerance on every side. */
    inline ::testing::AssertionResult rectanglesNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected,
                                                     float tolerance)
    {
        const auto close = std::abs (actual.getX() - expected.getX()) <= tolerance
                         && std::abs (actual.getY() - expected.getY()) <= tolerance
                         && std::abs (actual.getWidth() - expected.getWidth()) <= tolerance
                         && std::abs (actual.getHeight() - expected.getHeight()) <= tolerance;
        if (close)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual.toString() << " is not within " << tolerance << " of "
                                             << expected.toString();
    }
}
