#include <benchmark/benchmark.h>

#include "Editor.h"
#include "Processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** The product window at one size, with the processor behind it. */
    struct OpenWindow
    {
        OpenWindow (int width, int height)
        {
            processor.prepareToPlay (48000.0, 256);
            editor = std::make_unique<Editor> (processor);
            editor->setSize (width, height);
            editor->stopTimer(); // the benchmark drives the ticks itself
        }

        ~OpenWindow() { editor.reset(); }

        juce::ScopedJuceInitialiser_GUI gui;
        Processor processor;
        std::unique_ptr<Editor> editor;
    };

    void paintWholeWindow (benchmark::State& state)
    {
        OpenWindow window ((int) state.range (0), (int) state.range (1));
        juce::Image image (juce::Image::ARGB, window.editor->getWidth(), window.editor->getHeight(), true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            window.editor->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelData());
        }
    }

    /** One 30 Hz tick with fresh peaks, as audio moves the meters. */
    void tick (OpenWindow& window, juce::Random& random)
    {
        window.processor.inputPeak = 0.05f + 0.9f * random.nextFloat();
        window.processor.outputPeak = 0.05f + 0.9f * random.nextFloat();
        window.editor->timerCallback();
    }

    void timerTickWithMovingMeters (benchmark::State& state)
    {
        OpenWindow window ((int) state.range (0), (int) state.range (1));
        juce::Random random (3);

        for (auto _ : state)
            tick (window, random);
    }

    /** A tick and the repaint of the strip whose meters it moved. */
    void timerTickAndMeterRepaint (benchmark::State& state)
    {
        OpenWindow window ((int) state.range (0), (int) state.range (1));
        juce::Image image (juce::Image::ARGB, window.editor->getWidth(), window.editor->getHeight(), true);
        const auto strip = window.editor->topSection.getBounds();
        juce::Random random (3);

        for (auto _ : state)
        {
            tick (window, random);
            juce::Graphics g (image);
            g.reduceClipRegion (strip);
            window.editor->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelData());
        }
    }
}

BENCHMARK (paintWholeWindow)->Args ({ 1250, 706 })->Args ({ 4000, 2260 })->Unit (benchmark::kMillisecond);
BENCHMARK (timerTickWithMovingMeters)->Args ({ 1250, 706 })->Args ({ 4000, 2260 })->Unit (benchmark::kMicrosecond);
BENCHMARK (timerTickAndMeterRepaint)->Args ({ 1250, 706 })->Args ({ 4000, 2260 })->Unit (benchmark::kMillisecond);
