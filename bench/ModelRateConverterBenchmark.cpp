#include "ModelRateConverter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// The preamp's trip to the models' rate (44.1 kHz) and back, two channels in
// blocks of 128, without the networks between: the cost the conversion adds
// to the preamp at the host's rate (the argument).
static void ModelRateConverterRoundTrip (benchmark::State& state)
{
    constexpr int blockSize = 128;
    const auto rate = (double) state.range (0);
    ModelRateConverter converter;
    converter.prepare (rate, blockSize);

    std::vector<float> left (blockSize), right (blockSize);
    std::vector<float> modelLeft ((size_t) converter.getMaximumModelSamples()), modelRight (modelLeft.size());
    float* host[] = { left.data(), right.data() };
    float* model[] = { modelLeft.data(), modelRight.data() };
    long long position = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i, ++position)
            left[(size_t) i] = right[(size_t) i] = (float) (0.3 * std::sin (0.05 * (double) position));
        const auto numModel = converter.toModelRate (host, 2, blockSize, model);
        converter.fromModelRate (model, 2, numModel, host, blockSize);
        benchmark::DoNotOptimize (left.data());
    }

    state.counters["time_per_sample"] = benchmark::Counter ((double) blockSize * (double) state.iterations(),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (ModelRateConverterRoundTrip)->Arg (22050)->Arg (32000)->Arg (48000)->Arg (96000)->Arg (192000);
