#include <benchmark/benchmark.h>

#include "NNModelBank.h"
#include "PreampNetwork.h"

#include <cmath>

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

    void runNetwork (benchmark::State& state, LstmStepKernel::Function kernel, LstmStepKernel::DenseFunction dense, float delay)
    {
        if (kernel == nullptr)
        {
            state.SkipWithError ("this CPU lacks AVX2/FMA");
            return;
        }
        PreampNetwork network;
        network.setKernels (kernel, dense);
        network.setWeights (benchmarkWeights());
        network.prepare (delay);
        const auto input = guitarLikeInput();
        float sum = 0.0f;
        for (auto _ : state)
        {
            for (const auto x : input)
                sum += network.process (x, 0.5f);
            benchmark::DoNotOptimize (sum);
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
        // Seconds per sample (shown with an SI prefix: "n" is nanoseconds).
        state.counters["time_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void PreampNetworkBest (benchmark::State& state)
    {
        runNetwork (state, LstmStepKernel::best(), LstmStepKernel::bestDense(), 1.0f);
    }
    void PreampNetworkAvx2Fma (benchmark::State& state)
    {
        runNetwork (state, LstmStepKernel::avx2Fma(), LstmStepKernel::avx2FmaDense(), 1.0f);
    }
    void PreampNetworkPortable (benchmark::State& state)
    {
        runNetwork (state, LstmStepKernel::portable(), LstmStepKernel::portableDense(), 1.0f);
    }
    void PreampNetworkBestAt96kHz (benchmark::State& state)
    {
        runNetwork (state, LstmStepKernel::best(), LstmStepKernel::bestDense(), 96000.0f / 44100.0f);
    }

    void ModelBankStereoBlock (benchmark::State& state)
    {
        NNModelBank bank;
        bank.prepare (48000.0, blockSize);
        bank.loadModel (benchmarkWeights(), true);
        bank.setGainTarget (0.5f);
        const auto input = guitarLikeInput();
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (auto _ : state)
        {
            for (int channel = 0; channel < 2; ++channel)
                buffer.copyFrom (channel, 0, input.data(), blockSize);
            bank.process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        state.SetItemsProcessed (state.iterations() * blockSize * 2);
    }
}

BENCHMARK (PreampNetworkBest);
BENCHMARK (PreampNetworkAvx2Fma);
BENCHMARK (PreampNetworkPortable);
BENCHMARK (PreampNetworkBestAt96kHz);
BENCHMARK (ModelBankStereoBlock);
