#include <benchmark/benchmark.h>

#include "MainSection.h"
#include "Processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** Loads the three panels' artwork as an opening editor does: on worker
        tasks, panel after panel, while this thread waits. Cold decodes every
        image; warm finds them in the image cache, as a reopened editor does. */
    void loadPanelImages (benchmark::State& state, bool cold)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        Processor processor;

        for (auto _ : state)
        {
            state.PauseTiming();
            if (cold)
                juce::ImageCache::releaseUnusedImages();
            auto main = std::make_unique<MainSection> (processor.parameters);
            state.ResumeTiming();

            main->loadImages (true);

            state.PauseTiming();
            main.reset();
            state.ResumeTiming();
        }
    }

    void BM_AmpPanelImagesCold (benchmark::State& state) { loadPanelImages (state, true); }
    void BM_AmpPanelImagesWarm (benchmark::State& state) { loadPanelImages (state, false); }
}

BENCHMARK (BM_AmpPanelImagesCold)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_AmpPanelImagesWarm)->Unit (benchmark::kMillisecond)->Iterations (50);
