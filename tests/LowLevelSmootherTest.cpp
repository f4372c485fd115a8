#include <gtest/gtest.h>

#include "LowLevelSmoother.h"

namespace
{
    LowLevelSmoother preparedSmoother()
    {
        LowLevelSmoother smoother;
        smoother.setSampleRate (48000.0);
        smoother.reset();
        smoother.reset();
        smoother.setLevel (0.7f);
        return smoother;
    }

    /** Quiet noise, well under the smoothing threshold (about -28 dBFS). */
    juce::AudioBuffer<float> quietNoise (int channels, int samples, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, 0.01f * (random.nextFloat() * 2.0f - 1.0f));
        return buffer;
    }

    double differenceEnergy (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel, int from, int to)
    {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
        {
            const double d = a.getSample (channel, i) - b.getSample (channel, i);
            sum += d * d;
        }
        return sum / (to - from);
    }
}

TEST (LowLevelSmoother, ThresholdIsTheLevelToTheNinth)
{
    auto smoother = preparedSmoother();
    EXPECT_NEAR (smoother.getThreshold(), 0.0403536, 1e-6);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (smoother.getThreshold()), -27.88, 0.01);
}

TEST (LowLevelSmoother, HoldsTheInputFor1000SamplesThenBlendsIntoTheSmoothedSignal)
{
    auto smoother = preparedSmoother();
    auto buffer = quietNoise (2, 4000, 3);
    buffer.setSample (0, 3000, 0.5f); // one loud sample on the left restarts its hold
    buffer.setSample (1, 3000, 0.5f);
    const juce::AudioBuffer<float> input (buffer);

    smoother.process (buffer);

    for (int channel = 0; channel < 2; ++channel)
    {
        // Held: unchanged up to the dither, far below the signal.
        for (int i = 0; i < 999; ++i)
            ASSERT_NEAR (buffer.getSample (channel, i), input.getSample (channel, i), 1e-6f) << "sample " << i;

        // Blending over the next 1000 samples, then fully smoothed.
        const auto early = differenceEnergy (buffer, input, channel, 1000, 1100);
        const auto late = differenceEnergy (buffer, input, channel, 1900, 2000);
        const auto smoothed = differenceEnergy (buffer, input, channel, 2000, 3000);
        EXPECT_LT (early, late);
        EXPECT_GT (smoothed, 1e-6);

        // After the loud sample the input passes again.
        for (int i = 3001; i < 3999; ++i)
            ASSERT_NEAR (buffer.getSample (channel, i), input.getSample (channel, i), 1e-6f) << "sample " << i;
    }
}

TEST (LowLevelSmoother, LoudSignalPassesUnchanged)
{
    auto smoother = preparedSmoother();
    juce::AudioBuffer<float> buffer (1, 5000);
    for (int i = 0; i < 5000; ++i)
        buffer.setSample (0, i, 0.5f * (float) std::sin (0.05 * i) + (i % 2 == 0 ? 0.2f : -0.2f));
    const juce::AudioBuffer<float> input (buffer);

    smoother.process (buffer);

    for (int i = 0; i < 5000; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), input.getSample (0, i), 1e-6f) << "sample " << i;
}

TEST (LowLevelSmoother, SilenceComesOutAsAntiDenormalNoise)
{
    auto smoother = preparedSmoother();
    juce::AudioBuffer<float> buffer (2, 4000);
    buffer.clear();

    smoother.process (buffer);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto peak = buffer.getMagnitude (channel, 0, 4000);
        EXPECT_GT (peak, 0.0f);
        EXPECT_LE (peak, 5.1e-8f);
        for (int i = 0; i < 4000; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    }
}
