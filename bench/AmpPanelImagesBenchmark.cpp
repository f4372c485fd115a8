#include <benchmark/benchmark.h>

#include "EmbeddedImages.h"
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
            // Laid out as in a window of the first size, whose artwork is decoded at the size shown.
            main->setScale (0.03f * 706.0f);
            main->setFloatBounds (0.0f, 0.0f, 1250.0f, 706.0f);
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

namespace
{
    /** The largest panel's artwork decoded at the size a window of the first size shows it. */
    void BM_CabinetArtworkAtShownSize (benchmark::State& state)
    {
        const auto [data, size] = findEmbeddedResource ("kestrovan_cab_png");
        for (auto _ : state)
            benchmark::DoNotOptimize (decodePngRowsAtSize (data, (size_t) size, 0, 1624, { 670, 430 }));
    }
}

BENCHMARK (BM_CabinetArtworkAtShownSize)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_AmpPanelImagesCold)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_AmpPanelImagesWarm)->Unit (benchmark::kMillisecond)->Iterations (50);
