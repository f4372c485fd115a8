#include "FastestBlock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <vector>

// The yardstick for the portable network kernel: the same network written
// plainly with compile-time-sized Eigen matrices, as a library of fixed-size
// layers would run it, built at -O2 for the baseline of the target (see
// bench/CMakeLists.txt). The portable kernel should be no slower than this.

namespace
{
    constexpr int numUnits = 32;
    constexpr int numGates = 4 * numUnits;
    constexpr int blockSize = 512;

    struct PlainEigenNetwork
    {
        Eigen::Matrix<float, numGates, 2> inputKernel;
        Eigen::Matrix<float, numGates, numUnits> recurrentKernel;
        Eigen::Matrix<float, numGates, 1> bias;
        Eigen::Matrix<float, 1, numUnits> denseKernel;
        float denseBias = 0.0f;

        Eigen::Matrix<float, numUnits, 1> h = Eigen::Matrix<float, numUnits, 1>::Zero();
        Eigen::Matrix<float, numUnits, 1> c = Eigen::Matrix<float, numUnits, 1>::Zero();

        float process (float x, float g) noexcept
        {
            Eigen::Matrix<float, 2, 1> input (x, g);
            const Eigen::Matrix<float, numGates, 1> z = inputKernel * input + recurrentKernel * h + bias;
            const auto i = z.segment<numUnits> (0).array().logistic();
            const auto f = z.segment<numUnits> (numUnits).array().logistic();
            const auto k = z.segment<numUnits> (2 * numUnits).array().tanh();
            const auto o = z.segment<numUnits> (3 * numUnits).array().logistic();
            c = (f * c.array() + i * k).matrix();
            h = (o * c.array().tanh()).matrix();
            return denseKernel.dot (h.transpose()) + denseBias;
        }
    };

    void PlainEigenNetworkAtO2 (benchmark::State& state)
    {
        PlainEigenNetwork network;
        juce::Random random (1);
        const auto fill = [&random] (auto& matrix, float scale) {
            for (int i = 0; i < matrix.size(); ++i)
                matrix.data()[i] = scale * (2.0f * random.nextFloat() - 1.0f);
        };
        fill (network.inputKernel, 0.5f);
        fill (network.recurrentKernel, 0.2f);
        fill (network.bias, 0.1f);
        fill (network.denseKernel, 0.3f);

        std::vector<float> input (blockSize);
        for (int i = 0; i < blockSize; ++i)
            input[(size_t) i] = 0.4f * std::sin (0.03f * (float) i) + 0.1f * std::sin (0.17f * (float) i);

        const juce::ScopedNoDenormals noDenormals;
        float sum = 0.0f;
        FastestBlock fastest;
        for (auto _ : state)
        {
            fastest.start();
            for (const auto x : input)
                sum += network.process (x, 0.5f);
            benchmark::DoNotOptimize (sum);
            fastest.stop();
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["time_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["fastest_per_sample"] = fastest.perItem (blockSize);
    }
}

BENCHMARK (PlainEigenNetworkAtO2)->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });
