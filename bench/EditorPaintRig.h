#pragma once

#include "Editor.h"
#include "Processor.h"
#include "../tests/support/RepaintRecorder.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The product window at one size with the processor behind it, painted into
    an image as a window's peer would paint it: the whole window, or only the
    areas that its components asked to repaint since the last paint. */
struct EditorPaintRig
{
    EditorPaintRig (int initialWidth, int initialHeight) : width (initialWidth), height (initialHeight)
    {
        processor.prepareToPlay (48000.0, 256);
        editor = std::make_unique<Editor> (processor);
        editor->setSize (width, height);
        editor->stopTimer(); // the caller drives the ticks itself
        editor->setVisible (true); // as in its host's window: repaints reach the top
        image = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        repaints = &RepaintRecorder::installOn (*editor);
        // As an open window that has been shown for a while: whatever is kept
        // between paints is kept by now.
        paintWholeWindow();
        paintWholeWindow();
    }

    ~EditorPaintRig()
    {
        editor->setCachedComponentImage (nullptr);
        editor.reset();
    }

    void paintWholeWindow()
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        repaints->takeAreas();
    }

    /** One step of a user dragging the window's corner: a few pixels smaller or
        back, then the whole window painted at the new size. */
    void resizeAndPaint()
    {
        shrunk = ! shrunk;
        editor->setSize (width - (shrunk ? 4 : 0), height - (shrunk ? 2 : 0));
        image = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        paintWholeWindow();
    }

    /** Paints what was asked to repaint since the last paint; returns its area in pixels. */
    int paintAskedAreas()
    {
        int pixels = 0;
        for (const auto& area : repaints->paintAskedAreas (image))
            pixels += area.getWidth() * area.getHeight();
        return pixels;
    }

    /** One 30 Hz tick with fresh peaks, as audio moves the meters. */
    void tick()
    {
        processor.inputPeak = 0.05f + 0.9f * random.nextFloat();
        processor.outputPeak = 0.05f + 0.9f * random.nextFloat();
        editor->timerCallback();
    }

    /** Moves the stomp panel's gain knob one step, as a drag does. */
    void turnKnob()
    {
        auto& knob = editor->mainSection.kestrovanSubsection.gain.knob;
        if (knob.getValue() + knobStep > knob.getMaximum() || knob.getValue() + knobStep < knob.getMinimum())
            knobStep = -knobStep;
        knob.setValue (knob.getValue() + knobStep, juce::sendNotificationSync);
    }

    const int width, height;
    juce::ScopedJuceInitialiser_GUI gui;
    Processor processor;
    std::unique_ptr<Editor> editor;
    juce::Image image;
    RepaintRecorder* repaints = nullptr; // owned by the editor
    juce::Random random { 3 };
    double knobStep = 0.1;
    bool shrunk = false;
};
