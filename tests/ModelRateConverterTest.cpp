#include <gtest/gtest.h>

#include "ModelRateConverter.h"
#include "support/AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <functional>
#include <vector>

// The trip from the host's rate to the models' rate and back: a pure delay of
// the latency it reports across the guitar's range, the same samples however
// the host cuts its blocks, and what the models make above a low host rate's
// half filtered out instead of folded back.

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;
    // 47999 Hz has more phases than the exact table holds: its taps are interpolated.
    const double hostRates[] = { 22050.0, 32000.0, 47999.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

    using ModelSide = std::function<void (float* samples, int numSamples, long long firstModelSample)>;

    /** One channel through the converter in blocks of the given sizes (cycled);
        `modelSide` may change the samples at the models' rate. */
    std::vector<float> roundTrip (ModelRateConverter& converter, const std::vector<float>& input, const std::vector<int>& blockSizes,
                                  const ModelSide& modelSide = {})
    {
        std::vector<float> output (input.size());
        std::vector<float> modelSamples ((size_t) converter.getMaximumModelSamples());
        long long modelPosition = 0;
        size_t nextSize = 0;
        for (size_t start = 0; start < input.size();)
        {
            const auto count = (int) std::min<size_t> ((size_t) blockSizes[nextSize++ % blockSizes.size()], input.size() - start);
            const float* in[] = { input.data() + start };
            float* model[] = { modelSamples.data() };
            const auto numModel = converter.toModelRate (in, 1, count, model);
            if (modelSide)
                modelSide (modelSamples.data(), numModel, modelPosition);
            modelPosition += numModel;

            float* out[] = { output.data() + start };
            const float* back[] = { modelSamples.data() };
            converter.fromModelRate (back, 1, numModel, out, count);
            start += (size_t) count;
        }
        return output;
    }

    std::vector<float> sine (double frequency, double rate, int length, double amplitude = 0.5)
    {
        std::vector<float> samples ((size_t) length);
        for (int i = 0; i < length; ++i)
            samples[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * frequency * i / rate));
        return samples;
    }
}

TEST (ModelRateConverter, IsAPureDelayOfItsLatencyAcrossTheGuitarsRange)
{
    for (const auto rate : hostRates)
    {
        ModelRateConverter converter;
        converter.prepare (rate, 256);
        ASSERT_TRUE (converter.isActive());
        const auto latency = converter.getLatencySamples();
        EXPECT_GT (latency, 0) << rate;
        EXPECT_LE (latency, (int) std::ceil (0.0019 * rate)) << rate;

        const auto passbandEdge = 0.4 * std::min (rate, ModelRateConverter::modelRate);
        for (const auto frequency : { 100.0, 1000.0, 4000.0, 8000.0, passbandEdge })
        {
            const auto length = (int) (0.2 * rate);
            const auto input = sine (frequency, rate, length);
            const auto output = roundTrip (converter, input, { 256 });
            converter.reset();

            // Past the start, each output sample is the input `latency` samples earlier.
            double worstError = 0.0, outputPower = 0.0, inputPower = 0.0;
            for (int i = length / 2; i < length; ++i)
            {
                const auto expected = input[(size_t) (i - latency)];
                worstError = std::max (worstError, (double) std::abs (output[(size_t) i] - expected));
                outputPower += juce::square ((double) output[(size_t) i]);
                inputPower += juce::square ((double) expected);
            }
            const auto gainDb = 10.0 * std::log10 (outputPower / inputPower);
            EXPECT_NEAR (gainDb, 0.0, 0.02) << rate << " Hz, at " << frequency << " Hz";
            if (frequency <= 8000.0)
            {
                EXPECT_LT (worstError, 0.5 * 3.0e-3) << rate << " Hz, at " << frequency << " Hz";
            }
        }
    }
}

TEST (ModelRateConverter, GivesTheSameSamplesHoweverTheHostCutsItsBlocks)
{
    for (const auto rate : hostRates)
    {
        juce::Random random (7);
        std::vector<float> input ((size_t) (0.3 * rate));
        for (auto& sample : input)
            sample = random.nextFloat() - 0.5f;

        ModelRateConverter converter;
        converter.prepare (rate, 8192);
        const auto steady = roundTrip (converter, input, { 512 });

        for (const auto& sizes : std::vector<std::vector<int>> { { 1 }, { 2, 3 }, { 8192 }, { 1, 8192, 7, 333, 64, 5000 } })
        {
            converter.reset();
            const auto cut = roundTrip (converter, input, sizes);
            EXPECT_EQ (converter.getShortfalls(), 0) << rate;
            ASSERT_EQ (cut, steady) << rate << " Hz, first block " << sizes.front();
        }
    }
}

TEST (ModelRateConverter, FiltersWhatTheModelsMakeAboveALowHostRatesHalf)
{
    for (const auto rate : { 22050.0, 32000.0 })
    {
        ModelRateConverter converter;
        converter.prepare (rate, 128);
        const auto length = (int) (0.3 * rate);

        // A tone made at the models' rate above the host's half would fold
        // back to rate - tone; one below 0.4 of the host's rate passes whole.
        struct Case { double tone; bool passes; };
        for (const auto& c : { Case { 0.6 * rate, false }, Case { 0.3 * rate, true } })
        {
            converter.reset();
            const auto output = roundTrip (converter, std::vector<float> ((size_t) length, 0.0f), { 128 },
                                           [tone = c.tone] (float* samples, int numSamples, long long first)
                                           {
                                               for (int i = 0; i < numSamples; ++i)
                                                   samples[i] = (float) (0.5 * std::sin (2.0 * pi * tone * double (first + i) / ModelRateConverter::modelRate));
                                           });
            double power = 0.0;
            for (int i = length / 2; i < length; ++i)
                power += juce::square ((double) output[(size_t) i]);
            const auto levelDb = 10.0 * std::log10 (power / (length - length / 2) / 0.125 + 1.0e-30);
            if (c.passes)
                EXPECT_NEAR (levelDb, 0.0, 0.02) << rate << " Hz, a tone at " << c.tone << " Hz";
            else
                EXPECT_LT (levelDb, -70.0) << rate << " Hz, a tone at " << c.tone << " Hz";
        }
    }
}

TEST (ModelRateConverter, ConvertsWithoutAllocatingAndNotAtAllAt44100Hz)
{
    ModelRateConverter converter;
    converter.prepare (44100.0, 512);
    EXPECT_FALSE (converter.isActive());
    EXPECT_EQ (converter.getLatencySamples(), 0);

    converter.prepare (48000.0, 512);
    std::vector<float> left (512, 0.25f), right (512, -0.25f), modelLeft ((size_t) converter.getMaximumModelSamples()),
        modelRight ((size_t) converter.getMaximumModelSamples());
    const float* in[] = { left.data(), right.data() };
    float* model[] = { modelLeft.data(), modelRight.data() };
    float* out[] = { left.data(), right.data() };

    const AllocationCounter::Scope scope;
    for (int block = 0; block < 20; ++block)
    {
        const auto numModel = converter.toModelRate (in, block % 3 == 0 ? 1 : 2, 512, model);
        converter.fromModelRate (model, block % 3 == 0 ? 1 : 2, numModel, out, 512);
    }
    EXPECT_EQ (scope.allocationsSince(), 0u);
    EXPECT_EQ (converter.getShortfalls(), 0);
}
