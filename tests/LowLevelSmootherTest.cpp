#include <gtest/gtest.h>

#include "LowLevelSmoother.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
    LowLevelSmoother preparedSmoother (DitherSeedGenerator seeds = DitherSeedGenerator (1))
    {
        LowLevelSmoother smoother (seeds);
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

namespace
{
    /** The smoother written out plainly, one channel: double precision with its
        divisions, frexp and ldexp, as the smoothing rule states it. */
    class WrittenOutSmoother
    {
    public:
        void reset (DitherSeedGenerator& seeds)
        {
            x0 = x1 = 0.0;
            std::fill (std::begin (h), std::end (h), 0.0);
            z = 1.0;
            g = 2.0;
            dither = std::uint32_t (0) - seeds.next();
        }

        void process (float* samples, int numSamples, double t)
        {
            double uPrevious = 0.0;
            for (int i = 0; i < numSamples; ++i)
            {
                auto x = (double) samples[i];
                if (std::abs (x) < 1.18e-23)
                    x = (double) dither * 1.18e-17;
                x1 = x0;
                x0 = x;
                for (int k = 5; k > 0; --k)
                    h[k] = h[k - 1];
                h[0] = x0 - x1;
                const double a[] = { h[0], (h[0] + h[1]) / 2, (h[0] + h[1] + h[2]) / 3, (h[0] + h[1] + h[2] + h[3]) / 4,
                                     (h[0] + h[1] + h[2] + h[3] + h[4]) / 5, (h[0] + h[1] + h[2] + h[3] + h[4] + h[5]) / 6 };
                auto best = a[0], second = a[0];
                if (std::abs (best) > std::abs (a[5]))
                    best = a[5];
                for (int k : { 4, 3, 2, 1 })
                    if (std::abs (best) > std::abs (a[k]))
                    {
                        second = best;
                        best = a[k];
                    }
                const auto u = (best + second) * 0.5;
                if (g > 0)
                    g -= 0.001;
                if (std::abs (x) > t)
                {
                    z = 1.0;
                    g = 2.0;
                }
                else
                {
                    z *= 0.999;
                    if (t > 0)
                        z += 0.001 * std::abs (x) / t;
                }
                if (! (std::abs (u) > t) && ! (std::abs (uPrevious) > t))
                    x0 = z * u + x1;
                uPrevious = u;
                if (g < 1)
                    x = (1 - g) * x0 + g * x;
                int e = 0;
                std::frexp ((float) x, &e);
                dither ^= dither << 13;
                dither ^= dither >> 17;
                dither ^= dither << 5;
                samples[i] = (float) (x + std::ldexp (1.0, e + 62) * ((double) dither - 2147483647.0) * 5.5e-36);
            }
        }

    private:
        double x0 = 0, x1 = 0, h[6] {}, z = 1, g = 2;
        std::uint32_t dither = 0;
    };
}

namespace
{
    /** Quiet noise with loud moments (hold, blend, smoothing), silence
        (anti-denormal noise), values around the denormal limit and a note
        that decays through the threshold; each channel its own. */
    juce::AudioBuffer<float> mixedInput (int channels, int samples)
    {
        juce::AudioBuffer<float> input (channels, samples);
        juce::Random random (21);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
            {
                const auto part = (i / 1024) % 8;
                const auto noise = random.nextFloat() * 2.0f - 1.0f;
                const auto note = 0.5f * std::exp (-(float) (i % 8192) / 1500.0f) * std::sin (0.02f * (float) i * (float) (c + 1));
                input.setSample (c, i, part == 2   ? 0.0f
                                       : part == 5 ? 1.0e-23f * noise
                                       : part == 7 ? note + 0.002f * noise
                                                   : (i % 3000 == 7 + c ? 0.6f : 0.01f * noise));
            }
        return input;
    }
}

namespace
{
    /** Loud clicks at spacings around the hold's 1000 samples and its blend's
        end, over noise and a slow tone below the threshold: the smoothed
        signal is taken up again at every point of the hold and the blend. */
    juce::AudioBuffer<float> clicksAtSpacings (int channels, int samples)
    {
        juce::AudioBuffer<float> input (channels, samples);
        juce::Random random (8);
        const int spacings[] = { 499, 501, 999, 1000, 1001, 1499, 1501, 1999, 2001, 3000 };
        for (int c = 0; c < channels; ++c)
            for (int i = 0, next = 0, k = c; i < samples; ++i)
            {
                auto sample = 0.004f * (random.nextFloat() * 2.0f - 1.0f) + 0.02f * std::sin (0.003f * (float) i);
                if (i == next)
                {
                    sample = 0.7f;
                    next += spacings[k++ % 10];
                }
                input.setSample (c, i, sample);
            }
        return input;
    }

    /** Notes that decay through the threshold over quiet noise, each long
        enough for the smoothed signal to be heard after it: while a note
        decays, loud and quiet samples take turns at every offset. */
    juce::AudioBuffer<float> decayingNotes (int channels, int samples)
    {
        juce::AudioBuffer<float> input (channels, samples);
        juce::Random random (13);
        for (int c = 0; c < channels; ++c)
            for (int i = 0, start = 0, length = 3001 + c; i < samples; ++i)
            {
                if (i == start + length)
                {
                    start = i;
                    length += 3;
                }
                const auto t = (float) (i - start);
                const auto note = 0.3f * std::exp (-t / 600.0f) * std::sin (0.03f * t * (float) (c + 2));
                input.setSample (c, i, note + 0.005f * (random.nextFloat() * 2.0f - 1.0f));
            }
        return input;
    }

    /** Runs the smoother and the written-out rule over the input in blocks and
        compares every sample. */
    void expectTheWrittenOutRule (LowLevelSmoother::Kernel kernel, const juce::AudioBuffer<float>& input, float level,
                                  int blockSize)
    {
        const auto channels = input.getNumChannels(), length = input.getNumSamples();
        auto smoother = preparedSmoother (DitherSeedGenerator (77));
        smoother.setLevel (level);
        ASSERT_TRUE (smoother.useKernel (kernel));

        // The smoother's reset draws a seed for each of its two channels, twice.
        DitherSeedGenerator seeds (77);
        WrittenOutSmoother reference[2];
        for (int round = 0; round < 2; ++round)
            for (auto& channel : reference)
                channel.reset (seeds);

        auto ours = input;
        auto expected = input;
        for (int start = 0; start < length; start += blockSize)
        {
            const auto count = juce::jmin (blockSize, length - start);
            juce::AudioBuffer<float> block (ours.getArrayOfWritePointers(), channels, start, count);
            smoother.process (block);
            for (int channel = 0; channel < channels; ++channel)
                reference[channel].process (expected.getWritePointer (channel) + start, count, std::pow ((double) level, 9.0));
        }

        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < length; ++i)
            {
                const auto a = ours.getSample (channel, i), b = expected.getSample (channel, i);
                // Two units in the last place, or -180 dBFS where the smoothed signal is tiny.
                ASSERT_LE (std::abs (a - b), 2.5e-7f * std::max (std::abs (a), std::abs (b)) + 1.0e-9f)
                    << "channel " << channel << ", sample " << i << ": " << a << " against " << b;
            }
    }
}

TEST (LowLevelSmoother, MatchesTheWrittenOutRuleToFloatRounding)
{
    // Mono and stereo, thresholds from -81 to -6 dBFS (levels 0.35 to 0.925),
    // and blocks of several sizes, through every kernel this processor runs.
    struct Case { int channels; float level; int blockSize; };
    const Case cases[] = { { 1, 0.7f, 512 }, { 2, 0.7f, 128 }, { 1, 0.35f, 333 }, { 2, 0.5f, 64 },
                           { 2, 0.85f, 1000 }, { 1, 0.925f, 16 } };
    constexpr int length = 16384;

    for (auto kernel : { LowLevelSmoother::Kernel::portable, LowLevelSmoother::Kernel::avx2 })
    {
        if (! LowLevelSmoother::canRun (kernel))
            continue;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << (kernel == LowLevelSmoother::Kernel::avx2 ? "AVX2" : "portable") << ", "
                                               << c.channels << " channels, level " << c.level << ", blocks of " << c.blockSize);
            expectTheWrittenOutRule (kernel, mixedInput (c.channels, length), c.level, c.blockSize);
            expectTheWrittenOutRule (kernel, clicksAtSpacings (c.channels, length), c.level, c.blockSize);
            expectTheWrittenOutRule (kernel, decayingNotes (c.channels, length), c.level, c.blockSize);
        }
    }
}

TEST (LowLevelSmoother, EveryKernelGivesTheSameBits)
{
    if (! LowLevelSmoother::canRun (LowLevelSmoother::Kernel::avx2))
        GTEST_SKIP() << "this processor has no AVX2";

    for (const auto& input : { mixedInput (2, 16384), decayingNotes (2, 16384) })
    {
        auto portable = input, avx2 = input;

        for (auto* buffer : { &portable, &avx2 })
        {
            auto smoother = preparedSmoother (DitherSeedGenerator (5));
            ASSERT_TRUE (smoother.useKernel (buffer == &avx2 ? LowLevelSmoother::Kernel::avx2 : LowLevelSmoother::Kernel::portable));
            for (int start = 0; start < input.getNumSamples(); start += 128)
            {
                juce::AudioBuffer<float> block (buffer->getArrayOfWritePointers(), 2, start, 128);
                smoother.process (block);
            }
        }

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (portable.getSample (channel, i), avx2.getSample (channel, i)) << "channel " << channel << ", sample " << i;
    }
}

namespace
{
    /** A fresh smoother, its seeds drawn from the generator given, run over the buffer in blocks. */
    void smoothInBlocks (juce::AudioBuffer<float>& buffer, LowLevelSmoother::Kernel kernel, int blockSize,
                         DitherSeedGenerator seeds)
    {
        auto smoother = preparedSmoother (seeds);
        ASSERT_TRUE (smoother.useKernel (kernel));
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            juce::jmin (blockSize, buffer.getNumSamples() - start));
            smoother.process (block);
        }
    }
}

TEST (LowLevelSmoother, StereoGivesEachChannelTheBitsItGetsAlone)
{
    // Each of two channels must come out as a one-channel smoother with the
    // same dither seed makes it.
    const auto input = mixedInput (2, 16384);
    constexpr int blockSize = 100;

    for (auto kernel : { LowLevelSmoother::Kernel::portable, LowLevelSmoother::Kernel::avx2 })
    {
        if (! LowLevelSmoother::canRun (kernel))
            continue;

        SCOPED_TRACE (kernel == LowLevelSmoother::Kernel::avx2 ? "AVX2" : "portable");
        auto stereo = input;
        smoothInBlocks (stereo, kernel, blockSize, DitherSeedGenerator (9));

        for (int channel = 0; channel < 2; ++channel)
        {
            // The resets seed the channels in turn: skipping `channel` draws
            // gives the first channel the seed the stereo smoother's channel has.
            juce::AudioBuffer<float> mono (1, input.getNumSamples());
            mono.copyFrom (0, 0, input, channel, 0, input.getNumSamples());
            DitherSeedGenerator seeds (9);
            for (int skipped = 0; skipped < channel; ++skipped)
                seeds.next();
            smoothInBlocks (mono, kernel, blockSize, seeds);

            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (stereo.getSample (channel, i), mono.getSample (0, i)) << "channel " << channel << ", sample " << i;
        }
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

TEST (LowLevelSmoother, ResetLeavesTheRuntimesGeneratorAlone)
{
    // The runtime's generator takes a lock, and hosts may reset the chain on
    // the audio thread: a reset draws its seeds from the smoother's own generator.
    std::srand (31);
    const auto expected = std::rand();

    std::srand (31);
    LowLevelSmoother smoother;
    smoother.reset();
    smoother.reset();
    EXPECT_EQ (std::rand(), expected);
}

TEST (LowLevelSmoother, DitherSeedsAreSpreadEvenlyOverTheRuntimesRange)
{
    // Seeds from 1 to 2^31 - 1, every range of them equally likely, as the
    // runtime's generator gave them: a chi-square test over 64 bins, and
    // generators started apart give other seeds.
    constexpr int bins = 64, draws = 64000;
    std::array<int, bins> counts {};
    DitherSeedGenerator seeds (DitherSeedGenerator::startingPointFor (&counts));
    for (int i = 0; i < draws; ++i)
    {
        const auto seed = seeds.next();
        ASSERT_GE (seed, 1u);
        ASSERT_LE (seed, DitherSeedGenerator::largest);
        ++counts[(size_t) (seed >> 25)];
    }

    double chiSquare = 0.0;
    const auto expected = (double) draws / bins;
    for (const auto count : counts)
        chiSquare += (count - expected) * (count - expected) / expected;
    EXPECT_LT (chiSquare, 110.0); // 63 degrees of freedom: exceeded by chance once in 5000

    DitherSeedGenerator first (1), second (2);
    EXPECT_NE (first.next(), second.next());
    LowLevelSmoother a, b;
    juce::AudioBuffer<float> silenceA (1, 64), silenceB (1, 64);
    silenceA.clear();
    silenceB.clear();
    a.setLevel (0.7f);
    b.setLevel (0.7f);
    a.reset();
    b.reset();
    a.process (silenceA);
    b.process (silenceB);
    EXPECT_NE (silenceA.getSample (0, 10), silenceB.getSample (0, 10)); // each smoother its own noise
}
