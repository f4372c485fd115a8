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
