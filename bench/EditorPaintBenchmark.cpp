#include <benchmark/benchmark.h>

#include "EditorPaintRig.h"

namespace
{
    void paintWholeWindow (benchmark::State& state)
    {
        EditorPaintRig rig ((int) state.range (0), (int) state.range (1));

        for (auto _ : state)
        {
            rig.paintWholeWindow();
            benchmark::DoNotOptimize (rig.image.getPixelData());
        }
    }

    void timerTickWithMovingMeters (benchmark::State& state)
    {
        EditorPaintRig rig ((int) state.range (0), (int) state.range (1));

        for (auto _ : state)
            rig.tick();
    }

    /** A tick and the repaint of the strip whose meters it moved. */
    void timerTickAndMeterRepaint (benchmark::State& state)
    {
        EditorPaintRig rig ((int) state.range (0), (int) state.range (1));
        const auto strip = rig.editor->topSection.getBounds();

        for (auto _ : state)
        {
            rig.tick();
            juce::Graphics g (rig.image);
            g.reduceClipRegion (strip);
            rig.editor->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (rig.image.getPixelData());
        }
    }

    /** A change and the repaint of exactly what it asked to repaint, as the window's peer paints it. */
    void changeAndRepaintOfItsAreas (benchmark::State& state, void (EditorPaintRig::*change)())
    {
        EditorPaintRig rig ((int) state.range (0), (int) state.range (1));
        int pixels = 0;

        for (auto _ : state)
        {
            (rig.*change)();
            pixels = rig.paintAskedAreas();
            benchmark::DoNotOptimize (rig.image.getPixelData());
        }
        state.counters["pixels"] = pixels;
    }

    /** A 30 Hz tick with moving meters and the repaint it asked for. */
    void timerTickAndRepaintOfItsAreas (benchmark::State& state) { changeAndRepaintOfItsAreas (state, &EditorPaintRig::tick); }

    /** One step of a stomp-panel knob and the repaint it asked for. */
    void knobStepAndRepaintOfItsAreas (benchmark::State& state) { changeAndRepaintOfItsAreas (state, &EditorPaintRig::turnKnob); }

    /** A step of dragging the window's corner: a new size and the whole window painted. */
    void resizeAndRepaint (benchmark::State& state)
    {
        EditorPaintRig rig ((int) state.range (0), (int) state.range (1));

        for (auto _ : state)
        {
            rig.resizeAndPaint();
            benchmark::DoNotOptimize (rig.image.getPixelData());
        }
    }
}

BENCHMARK (paintWholeWindow)->Args ({ 1250, 706 })->Args ({ 4000, 2260 })->Unit (benchmark::kMillisecond);
BENCHMARK (timerTickWithMovingMeters)->Args ({ 1250, 706 })->Args ({ 4000, 2260 })->Unit (benchmark::kMicrosecond);
BENCHMARK (timerTickAndMeterRepaint)->Args ({ 1250, 706 })->Args ({ 4000, 2260 })->Unit (benchmark::kMillisecond);
BENCHMARK (timerTickAndRepaintOfItsAreas)->Args ({ 1250, 706 })->Args ({ 4000, 2260 })->Unit (benchmark::kMillisecond);
BENCHMARK (knobStepAndRepaintOfItsAreas)->Args ({ 1250, 706 })->Args ({ 4000, 2260 })->Unit (benchmark::kMillisecond);
BENCHMARK (resizeAndRepaint)->Args ({ 1250, 706 })->Args ({ 4000, 2260 })->Unit (benchmark::kMillisecond);
