#include <benchmark/benchmark.h>

#include "FastestBlock.h"
#include "NNModelBank.h"
#include "PreampNetwork.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Speed of the preamp network per sample: the LSTM of 32 units on two inputs
// and the dense output, as the plug-in runs it for every sample of every
// channel while the preamp is on.

namespace
{
    PreampModelWeights benchmarkWeights()
    {
        PreampModelWeights w;
        juce::Random random (1);
        const auto fill = [&random] (auto& array, float scale) {
            for (auto& v : array)
                v = scale * (2.0f * random.nextFloat() - 1.0f);
        };
        fill (w.inputKernel, 0.5f);
        fill (w.recurrentKernel, 0.2f);
        fill (w.bias, 0.1f);
        fill (w.denseKernel, 0.3f);
        return w;
    }

    constexpr int blockSize = 512;

    std::vector<float> guitarLikeInput()
    {
        std::vector<float> x (blockSize);
        for (int i = 0; i < blockSize; ++i)
            x[(size_t) i] = 0.4f * std::sin (0.03f * i) + 0.1f * std::sin (0.17f * i);
        return x;
    }

    void runNetwork (benchmark::State& state, PreampNetworkKernel::Function kernel, float delay)
    {
        if (kernel == nullptr)
        {
            state.SkipWithError ("this CPU lacks the instructions of this kernel");
            return;
        }
        PreampNetwork network;
        network.setKernel (kernel);
        network.setWeights (benchmarkWeights());
        network.prepare (delay);
        const auto input = guitarLikeInput();
        const std::vector<float> gains (input.size(), 0.5f);
        std::vector<float> output (input.size());
        const juce::ScopedNoDenormals noDenormals; // as on the audio thread

        FastestBlock fastest;
        for (auto _ : state)
        {
            fastest.start();
            network.process (input.data(), gains.data(), output.data(), blockSize);
            benchmark::DoNotOptimize (output.data());
            benchmark::ClobberMemory();
            fastest.stop();
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["time_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["fastest_per_sample"] = fastest.perItem (blockSize);
    }

    constexpr float delayAt48kHz = 48000.0f / 44100.0f;
    constexpr float delayAt96kHz = 96000.0f / 44100.0f;

    void PreampNetworkBest (benchmark::State& state) { runNetwork (state, PreampNetworkKernel::best(), 1.0f); }
    void PreampNetworkAvx512 (benchmark::State& state) { runNetwork (state, PreampNetworkKernel::avx512(), 1.0f); }
    void PreampNetworkAvx2Fma (benchmark::State& state) { runNetwork (state, PreampNetworkKernel::avx2Fma(), 1.0f); }
    void PreampNetworkPortable (benchmark::State& state) { runNetwork (state, PreampNetworkKernel::portable(), 1.0f); }
    void PreampNetworkAvx512At48kHz (benchmark::State& state) { runNetwork (state, PreampNetworkKernel::avx512(), delayAt48kHz); }
    void PreampNetworkAvx2FmaAt48kHz (benchmark::State& state) { runNetwork (state, PreampNetworkKernel::avx2Fma(), delayAt48kHz); }
    void PreampNetworkPortableAt48kHz (benchmark::State& state) { runNetwork (state, PreampNetworkKernel::portable(), delayAt48kHz); }
    void PreampNetworkBestAt96kHz (benchmark::State& state) { runNetwork (state, PreampNetworkKernel::best(), delayAt96kHz); }

    /** A model bank at 48 kHz on one or two channels, high-pass included:
        time per sample of one channel. */
    void runBank (benchmark::State& state, int numChannels)
    {
        NNModelBank bank;
        bank.prepare (48000.0, blockSize);
        const auto weights = benchmarkWeights();
        PreampRestingStates resting;
        resting.settle (weights);
        bank.loadModel (weights, &resting, true);
        bank.setGainTarget (0.5f);
        const auto input = guitarLikeInput();
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        const juce::ScopedNoDenormals noDenormals;

        FastestBlock fastest;
        for (auto _ : state)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                buffer.copyFrom (channel, 0, input.data(), blockSize);
            fastest.start();
            bank.process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            fastest.stop();
        }
        const auto channelSamples = static_cast<double> (blockSize * numChannels);
        state.counters["time_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * channelSamples,
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["fastest_per_sample"] = fastest.perItem (channelSamples);
    }

    void ModelBankMonoBlock (benchmark::State& state) { runBank (state, 1); }
    void ModelBankStereoBlock (benchmark::State& state) { runBank (state, 2); }
}

// On a shared machine the fastest repetition is the truest figure: run with
// --benchmark_repetitions=N and read the "_min" line.
#define KESTROVAN_NETWORK_BENCHMARK(name) \
    BENCHMARK (name)->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); })

KESTROVAN_NETWORK_BENCHMARK (PreampNetworkBest);
KESTROVAN_NETWORK_BENCHMARK (PreampNetworkAvx512);
KESTROVAN_NETWORK_BENCHMARK (PreampNetworkAvx2Fma);
KESTROVAN_NETWORK_BENCHMARK (PreampNetworkPortable);
KESTROVAN_NETWORK_BENCHMARK (PreampNetworkAvx512At48kHz);
KESTROVAN_NETWORK_BENCHMARK (PreampNetworkAvx2FmaAt48kHz);
KESTROVAN_NETWORK_BENCHMARK (PreampNetworkPortableAt48kHz);
KESTROVAN_NETWORK_BENCHMARK (PreampNetworkBestAt96kHz);
KESTROVAN_NETWORK_BENCHMARK (ModelBankMonoBlock);
KESTROVAN_NETWORK_BENCHMARK (ModelBankStereoBlock);
