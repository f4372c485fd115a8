#include <gtest/gtest.h>

#include "AdaptiveNoiseGate.h"
#include "InOutStage.h"
#include "StageTestSupport.h"

namespace
{
    /** The gate as the input stage sets it up. */
    void configureAsInputStage (AdaptiveNoiseGate& gate, const juce::dsp::ProcessSpec& spec, float thresholdDb)
    {
        InOutStage::prepareGate (gate, spec);
        gate.setThreshold (thresholdDb);
    }

    void detect (AdaptiveNoiseGate& gate, juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        gate.detect (juce::dsp::ProcessContextReplacing<float> (block));
    }

    void applyGain (AdaptiveNoiseGate& gate, juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        gate.applyGain (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

TEST (AdaptiveNoiseGate, VariabilityDecaysWithA4000MsTimeConstant)
{
    struct Case { double sampleRate; double expected; };
    for (const auto& c : { Case { 44100.0, 0.99999433 }, Case { 48000.0, std::exp (-1000.0 / (4000.0 * 48000.0)) },
                           Case { 96000.0, std::exp (-1000.0 / (4000.0 * 96000.0)) } })
    {
        AdaptiveNoiseGate gate;
        gate.prepare ({ c.sampleRate, 64, 1 });
        EXPECT_NEAR (gate.getVariabilityDecayCoefficient(), c.expected, 1e-7) << c.sampleRate; // single precision
    }
}

TEST (AdaptiveNoiseGate, GainLawExpandsBelowTheThresholdByTheRatio)
{
    struct Case { float thresholdDb; float envelope; float expectedGain; };
    const Case cases[] = {
        { 0.0f, 1.5f, 1.0f },                        // above the threshold: open
        { 0.0f, 1.0f, 1.0f },                        // at the threshold: (1)^9
        { 0.0f, 0.5f, std::pow (0.5f, 9.0f) },       // threshold 0 dB: e^9
        { -20.0f, 0.2f, 1.0f },
        { -20.0f, 0.05f, std::pow (0.5f, 9.0f) },    // 6 dB under the threshold: about -54 dB
        { -20.0f, 0.0f, 0.0f },
        { -60.0f, 0.01f, 1.0f },
    };

    for (const auto& c : cases)
    {
        AdaptiveNoiseGate gate;
        gate.prepare ({ 48000.0, 64, 1 });
        gate.setRatio (10.0f);
        gate.setThreshold (c.thresholdDb);
        EXPECT_NEAR (gate.computeGain (c.envelope), c.expectedGain, 1e-6f) << c.thresholdDb << " dB, envelope " << c.envelope;
    }

    // The worked example: ratio 10, 6.02 dB under the threshold, about -54 dB of gain.
    AdaptiveNoiseGate gate;
    gate.setThreshold (-30.0f);
    const auto halfThreshold = 0.5f * gate.getThresholdGain();
    EXPECT_NEAR (juce::Decibels::gainToDecibels (gate.computeGain (halfThreshold)), -54.19f, 0.05f);
}

TEST (AdaptiveNoiseGate, GainLawAgreesWithPowToFloatRounding)
{
    // Whole exponents are worked out by squaring, others with powf; both as
    // powf would give them, to a few units in the last place.
    for (const auto ratio : { 10.0f, 2.0f, 4.0f, 1.0f, 3.5f })
    {
        AdaptiveNoiseGate gate;
        gate.prepare ({ 48000.0, 64, 1 });
        gate.setRatio (ratio);
        gate.setThreshold (-40.0f);
        const auto threshold = gate.getThresholdGain();
        const auto inverse = 1.0f / threshold;
        for (int step = 0; step <= 1000; ++step)
        {
            const auto envelope = threshold * (float) step / 1000.0f;
            const auto expected = std::pow (envelope * inverse, ratio - 1.0f);
            ASSERT_NEAR (gate.computeGain (envelope), expected, 5.0e-7f * expected + 1.0e-30f)
                << "ratio " << ratio << ", envelope " << envelope;
        }
    }
}

TEST (AdaptiveNoiseGate, ThresholdOf0DbGivesThresholdGain1AndAtMinus200TheGateNeverCloses)
{
    AdaptiveNoiseGate gate;
    gate.setThreshold (0.0f);
    EXPECT_FLOAT_EQ (gate.getThresholdGain(), 1.0f);

    gate.setThreshold (-200.0f);
    EXPECT_EQ (gate.getThresholdGain(), 0.0f);
    EXPECT_EQ (gate.computeGain (0.0f), 1.0f);
    EXPECT_EQ (gate.computeGain (0.3f), 1.0f);
}

TEST (AdaptiveNoiseGate, SilentSidechainGivesTheLongestRelease)
{
    AdaptiveNoiseGate gate;
    configureAsInputStage (gate, { 48000.0, 256, 2 }, -60.0f);
    EXPECT_FLOAT_EQ (gate.getEnvelopeReleaseMs(), 250.0f); // the fixed release until the first detection

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    detect (gate, buffer);

    EXPECT_EQ (gate.getVariability (0), 0.0f);
    EXPECT_FLOAT_EQ (gate.getEnvelopeReleaseMs(), 5000.0f);
}

TEST (AdaptiveNoiseGate, MonoWorkBufferDrivesTheAdaptiveReleaseInAStereoSetup)
{
    // Prepared for two channels (a stereo host) but fed the one-channel mono work buffer.
    AdaptiveNoiseGate gate;
    configureAsInputStage (gate, { 48000.0, 512, 2 }, -60.0f);

    juce::AudioBuffer<float> buffer (1, 512);
    float lowestRelease = 5000.0f;
    for (int block = 0; block < 100; ++block)
    {
        // A level that jumps every 50 ms: a busy signal.
        TestSignals::fillSine (buffer, 440.0, 48000.0, (block / 5) % 2 == 0 ? 0.01f : 0.5f, block * 512);
        detect (gate, buffer);
        lowestRelease = std::min (lowestRelease, gate.getEnvelopeReleaseMs());
    }

    EXPECT_GT (gate.getVariability (0), 0.0f);
    EXPECT_LT (lowestRelease, 4000.0f);
    EXPECT_GE (lowestRelease, 150.0f);
}

TEST (AdaptiveNoiseGate, StereoReleaseFollowsTheMeanVariability)
{
    AdaptiveNoiseGate gate;
    configureAsInputStage (gate, { 48000.0, 512, 2 }, -60.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 40; ++block)
    {
        TestSignals::fillSine (buffer, 440.0, 48000.0, 0.3f, block * 512);
        if ((block / 5) % 2 == 1)
            buffer.applyGain (0, 0, 512, 0.05f); // only the left channel is busy
        detect (gate, buffer);
    }

    const auto mean = 0.5f * (gate.getVariability (0) + gate.getVariability (1));
    EXPECT_NEAR (gate.getEnvelopeReleaseMs(), (1.0f - mean) * 5000.0f + mean * 150.0f, 0.01f);
    EXPECT_GT (gate.getVariability (0), gate.getVariability (1));
}

TEST (AdaptiveNoiseGate, VariabilityRisesAtOnceAndFallsNoFasterThanItsDecay)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    AdaptiveNoiseGate gate;
    configureAsInputStage (gate, { sampleRate, blockSize, 1 }, -60.0f);

    juce::AudioBuffer<float> buffer (1, blockSize);
    auto run = [&] (float amplitude, int block)
    {
        TestSignals::fillSine (buffer, 440.0, sampleRate, amplitude, block * blockSize);
        detect (gate, buffer);
        return gate.getVariability (0);
    };

    int block = 0;
    for (; block < 300; ++block) // 3 s of a steady note
        run (0.05f, block);
    const auto steady = gate.getVariability (0);

    const auto afterJump = run (0.5f, block++); // 20 dB louder
    EXPECT_GT (afterJump, steady + 0.5f);

    const auto perBlockDecay = std::pow ((double) gate.getVariabilityDecayCoefficient(), (double) blockSize);
    auto previous = afterJump;
    for (int i = 0; i < 200; ++i, ++block)
    {
        const auto now = run (0.5f, block);
        EXPECT_GE (now, previous * perBlockDecay - 1e-6) << "block " << i;
        previous = now;
    }

    // Two seconds later it is on its way down, so the release heads back towards 5000 ms.
    EXPECT_LT (previous, afterJump);
    EXPECT_GT (gate.getEnvelopeReleaseMs(), (1.0f - afterJump) * 5000.0f + afterJump * 150.0f);
}

TEST (AdaptiveNoiseGate, ClosesOnQuietNoiseAndStaysOpenForAPlayedNote)
{
    constexpr double sampleRate = 48000.0;
    AdaptiveNoiseGate gate;
    configureAsInputStage (gate, { sampleRate, 512, 1 }, -40.0f);

    juce::Random random (7);
    juce::AudioBuffer<float> buffer (1, 512);
    for (int block = 0; block < 200; ++block)
    {
        for (int i = 0; i < 512; ++i)
            buffer.setSample (0, i, 0.001f * (random.nextFloat() * 2.0f - 1.0f)); // about -66 dB
        detect (gate, buffer);
    }
    EXPECT_LT (gate.getGain (0, 511), 1.0e-6f);

    for (int block = 0; block < 10; ++block)
    {
        TestSignals::fillSine (buffer, 440.0, sampleRate, 0.3f, block * 512);
        detect (gate, buffer);
    }
    EXPECT_EQ (gate.getGain (0, 511), 1.0f);

    // The gain pass multiplies any later signal by the gains found.
    juce::AudioBuffer<float> later (1, 512);
    TestSignals::fillSine (later, 1000.0, sampleRate, 0.8f);
    juce::AudioBuffer<float> expected (later);
    applyGain (gate, later);
    for (int i = 0; i < 512; ++i)
        EXPECT_FLOAT_EQ (later.getSample (0, i), expected.getSample (0, i) * gate.getGain (0, i));
}

TEST (AdaptiveNoiseGate, GainPassMultipliesByTheGainsFoundWhetherOpenClosedOrBetween)
{
    // Blocks of played notes (open throughout), of quiet noise (closed), of
    // the edges between them, of several lengths (short blocks, then a longer
    // one whose detection was bypassed, which keeps the gains of the short
    // ones and of the longer block before them): the gain pass gives every
    // sample times its gain, to the bit, whichever way it got there.
    struct Case { const char* name; int length; float level; bool bypassDetection; };
    const Case cases[] = { { "noise", 256, 0.0005f, false },     { "short note", 100, 0.3f, false },
                           { "short note", 100, 0.3f, false },   { "short note", 100, 0.3f, false },
                           { "bypassed", 256, 0.3f, true },      { "note", 256, 0.3f, false },
                           { "note again", 256, 0.3f, false },   { "noise", 256, 0.0005f, false },
                           { "note over noise", 256, 0.3f, false }, { "short noise", 64, 0.0005f, false } };

    for (int channels = 1; channels <= 2; ++channels)
    {
        AdaptiveNoiseGate gate;
        configureAsInputStage (gate, { 48000.0, 256, (juce::uint32) channels }, -40.0f);
        juce::Random random (9);
        int position = 0;
        bool sawOpen = false, sawClosed = false;

        for (int round = 0; round < 40; ++round)
            for (const auto& c : cases)
            {
                SCOPED_TRACE (::testing::Message() << channels << " channels, round " << round << ", " << c.name);
                juce::AudioBuffer<float> input (channels, c.length);
                for (int channel = 0; channel < channels; ++channel)
                    for (int i = 0; i < c.length; ++i)
                        input.setSample (channel, i, c.level * std::sin (0.03f * (float) (position + i))
                                                         + 0.0005f * (random.nextFloat() * 2.0f - 1.0f));
                position += c.length;

                juce::dsp::AudioBlock<float> inputBlock (input);
                juce::dsp::ProcessContextReplacing<float> detection (inputBlock);
                detection.isBypassed = c.bypassDetection;
                gate.detect (detection);

                juce::AudioBuffer<float> output (input);
                applyGain (gate, output);

                for (int channel = 0; channel < channels; ++channel)
                    for (int i = 0; i < c.length; ++i)
                    {
                        const auto gain = gate.getGain (channel, i);
                        sawOpen = sawOpen || gain == 1.0f;
                        sawClosed = sawClosed || gain < 1.0e-3f;
                        const auto expected = input.getSample (channel, i) * gain;
                        ASSERT_EQ (output.getSample (channel, i), expected) << "channel " << channel << ", sample " << i;
                    }
            }

        EXPECT_TRUE (sawOpen);
        EXPECT_TRUE (sawClosed);
    }
}

TEST (AdaptiveNoiseGate, ABypassedContextLeavesTheSignalAlone)
{
    AdaptiveNoiseGate gate;
    configureAsInputStage (gate, { 48000.0, 64, 1 }, -10.0f);

    juce::AudioBuffer<float> buffer (1, 64);
    TestSignals::fillSine (buffer, 440.0, 48000.0, 0.01f);
    juce::AudioBuffer<float> original (buffer);

    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    context.isBypassed = true;
    gate.detect (context);
    gate.applyGain (context);

    EXPECT_TRUE (gate.hasGains());
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (buffer.getSample (0, i), original.getSample (0, i));
}

namespace
{
    /** The detector one sample at a time through JUCE's IIR and ballistics
        filters, as the gate ran before it worked a block at a time. */
    class PerSampleDetector
    {
    public:
        /** lawOf: a gate whose gain law (unchanged by the block form) this one applies;
            the envelope's attackMs and a fixed releaseMs (0: the release adapts, as in
            the input stage). */
        PerSampleDetector (const juce::dsp::ProcessSpec& spec, const AdaptiveNoiseGate& lawOf, float attackMs = 5.0f,
                           float releaseMs = 0.0f)
            : sampleRate (spec.sampleRate), law (lawOf), fixedReleaseMs (releaseMs)
        {
            using Design = juce::dsp::IIR::ArrayCoefficients<float>;
            *highPassCoefficients = Design::makeHighPass (sampleRate, 300.0f);
            *lowPassCoefficients = Design::makeLowPass (sampleRate, 3000.0f);

            for (auto* filter : { &rms, &fast, &slow, &envelope })
                filter->prepare (spec);
            for (auto* filter : { &rms, &fast, &slow })
                filter->setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::RMS);
            rms.setAttackTime (0.0f);
            rms.setReleaseTime (50.0f);
            for (auto* filter : { &fast, &slow })
            {
                const auto time = filter == &fast ? AdaptiveNoiseGate::fastTimeMs : AdaptiveNoiseGate::slowTimeMs;
                filter->setAttackTime (time);
                filter->setReleaseTime (time);
            }
            envelope.setAttackTime (attackMs);
            envelope.setReleaseTime (releaseMs > 0.0f ? releaseMs : 250.0f);
            decay = (float) std::exp (-1000.0 / (AdaptiveNoiseGate::variabilityDecayTimeMs * sampleRate));
        }

        /** The gains of one block, into gains[channel][sample]. */
        void detect (const juce::AudioBuffer<float>& block, std::vector<std::vector<float>>& gains)
        {
            const auto numChannels = block.getNumChannels();
            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                {
                    const auto x = block.getSample (channel, i);
                    const auto f = fast.processSample (channel, x), s = slow.processSample (channel, x);
                    auto v = juce::jlimit (0.0f, 1.0f, std::abs ((s > 0.0f ? f / s : 1.0f) - 1.0f));
                    if (smoothed[(size_t) channel] > v)
                        v = v * (1.0f - decay) + smoothed[(size_t) channel] * decay;
                    smoothed[(size_t) channel] = v;
                }

            const auto m = numChannels == 1 ? smoothed[0] : 0.5f * (smoothed[0] + smoothed[1]);
            if (fixedReleaseMs <= 0.0f)
                envelope.setReleaseTime ((1.0f - m) * AdaptiveNoiseGate::longestReleaseMs + m * AdaptiveNoiseGate::shortestReleaseMs);

            gains.assign ((size_t) numChannels, std::vector<float> ((size_t) block.getNumSamples()));
            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                {
                    const auto band = lowPass[(size_t) channel].processSample (highPass[(size_t) channel].processSample (block.getSample (channel, i)));
                    const auto level = envelope.processSample (channel, rms.processSample (channel, band));
                    gains[(size_t) channel][(size_t) i] = law.computeGain (level);
                }

            for (auto* filters : { &highPass, &lowPass })
                for (auto& filter : *filters)
                    filter.snapToZero();
        }

    private:
        double sampleRate;
        const AdaptiveNoiseGate& law;
        float fixedReleaseMs;
        float decay = 0.0f;
        juce::dsp::IIR::Coefficients<float>::Ptr highPassCoefficients = new juce::dsp::IIR::Coefficients<float> (1, 0, 0, 1, 0, 0);
        juce::dsp::IIR::Coefficients<float>::Ptr lowPassCoefficients = new juce::dsp::IIR::Coefficients<float> (1, 0, 0, 1, 0, 0);
        std::array<juce::dsp::IIR::Filter<float>, 2> highPass { juce::dsp::IIR::Filter<float> (highPassCoefficients),
                                                                juce::dsp::IIR::Filter<float> (highPassCoefficients) };
        std::array<juce::dsp::IIR::Filter<float>, 2> lowPass { juce::dsp::IIR::Filter<float> (lowPassCoefficients),
                                                               juce::dsp::IIR::Filter<float> (lowPassCoefficients) };
        juce::dsp::BallisticsFilter<float> rms, fast, slow, envelope;
        std::array<float, 2> smoothed {};
    };

    /** Plucks that ring out into quiet noise, silence, and a burst: the gate opens, closes and adapts. */
    float gateTestSample (int channel, int i, juce::Random& random)
    {
        const auto noise = 0.002f * (random.nextFloat() * 2.0f - 1.0f);
        const auto note = i % 24000;
        const auto pluck = 0.5f * std::exp (-(float) note / 3000.0f) * std::sin (0.05f * (float) (note * (channel + 1)));
        return (i / 24000) % 4 == 3 ? (i % 5000 < 20 ? 0.9f : 0.0f) : pluck + noise;
    }
}

TEST (AdaptiveNoiseGate, BlockDetectionGivesTheGainsOfThePerSampleFilters)
{
    // The last case: a fixed release faster than the attack, which the envelope
    // steps the other way round.
    struct Case { double sampleRate; int channels; int maxBlock; int blockSize; float thresholdDb; float ratio;
                  float attackMs = 5.0f; float releaseMs = 0.0f; };
    const Case cases[] = {
        { 48000.0, 1, 128, 128, -60.0f, 10.0f },
        { 48000.0, 2, 512, 333, -40.0f, 10.0f },
        { 44100.0, 1, 64, 7, -50.0f, 3.5f },
        { 96000.0, 2, 16, 16, -30.0f, 10.0f },
        { 48000.0, 1, 128, 128, -50.0f, 10.0f, 50.0f, 10.0f },
    };

    // Each compiled form of the detector the processor runs.
    for (const auto kernel : { AdaptiveNoiseGate::Kernel::portable, AdaptiveNoiseGate::Kernel::avx2 })
    for (const auto& c : cases)
    {
        if (! AdaptiveNoiseGate::canRun (kernel))
            continue;

        SCOPED_TRACE (::testing::Message() << (kernel == AdaptiveNoiseGate::Kernel::avx2 ? "AVX2 kernel, " : "portable kernel, ")
                                           << c.sampleRate << " Hz, " << c.channels << " channels, blocks of " << c.blockSize);
        const juce::dsp::ProcessSpec spec { c.sampleRate, (juce::uint32) c.maxBlock, (juce::uint32) c.channels };
        AdaptiveNoiseGate gate;
        ASSERT_TRUE (gate.useKernel (kernel));
        configureAsInputStage (gate, spec, c.thresholdDb);
        gate.setRatio (c.ratio);
        gate.setAttack (c.attackMs);
        if (c.releaseMs > 0.0f)
        {
            gate.setAdaptiveRelease (false);
            gate.setRelease (c.releaseMs);
        }
        AdaptiveNoiseGate law;
        law.setThreshold (c.thresholdDb);
        law.setRatio (c.ratio);
        PerSampleDetector reference (spec, law, c.attackMs, c.releaseMs);

        juce::Random random (3);
        juce::AudioBuffer<float> buffer (c.channels, c.blockSize);
        std::vector<std::vector<float>> expected;
        int closedSamples = 0;

        for (int start = 0; start < 4 * 24000; start += c.blockSize)
        {
            for (int channel = 0; channel < c.channels; ++channel)
                for (int i = 0; i < c.blockSize; ++i)
                    buffer.setSample (channel, i, gateTestSample (channel, start + i, random));

            reference.detect (buffer, expected);
            detect (gate, buffer);

            for (int channel = 0; channel < c.channels; ++channel)
                for (int i = 0; i < c.blockSize; ++i)
                {
                    const auto want = expected[(size_t) channel][(size_t) i];
                    closedSamples += want < 0.5f ? 1 : 0;
                    // The block forms round differently from the per-sample filters. The
                    // gain law's ninth power carries the envelope's rounding ninefold, and
                    // a release adapted from a variability that differs in its last bits
                    // compounds over the release: 1e-3 of the gain (0.01 dB) covers both.
                    ASSERT_NEAR (gate.getGain (channel, i), want, 1.0e-3f * want + 1.0e-30f)
                        << "channel " << channel << ", sample " << start + i;
                }
        }
        EXPECT_GT (closedSamples, 0) << "the gate closed somewhere";
    }
}
