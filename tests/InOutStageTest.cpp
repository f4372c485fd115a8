#include <gtest/gtest.h>

#include "InOutStage.h"
#include "StageTestSupport.h"
#include "support/AllocationCounter.h"

namespace
{
    juce::AudioBuffer<float> quietNoise (int channels, int samples, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, 0.005f * (random.nextFloat() * 2.0f - 1.0f));
        return buffer;
    }

    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (c, i) != b.getSample (c, i))
                    return false;
        return true;
    }
}

TEST (InOutStage, GateThresholdOfMinus100SwitchesSmootherDetectionAndGainOffTogether)
{
    struct Case { float thresholdDb; bool enabled; };
    for (const auto& c : { Case { -100.0f, false }, Case { -99.9f, true }, Case { -30.0f, true } })
    {
        StageParameterTree parameters;
        parameters.set (ParameterIds::gateThreshold, c.thresholdDb);
        InOutStage stage (parameters.tree);
        stage.prepareStage ({ 48000.0, 3000, 1 });
        EXPECT_EQ (stage.isGateEnabled(), c.enabled) << c.thresholdDb;

        // Smoother and detection: a quiet input is smoothed (after the smoother's hold) only when enabled.
        auto buffer = quietNoise (1, 3000, 11);
        const juce::AudioBuffer<float> input (buffer);
        stage.runGateDetectionIfEnabled (buffer);
        EXPECT_EQ (! identical (buffer, input), c.enabled) << c.thresholdDb;
        EXPECT_EQ (stage.getGate().hasGains(), c.enabled) << c.thresholdDb;

        // Gain pass on a loud later signal that the quiet input closed the gate for.
        juce::AudioBuffer<float> later (1, 3000);
        TestSignals::fillSine (later, 200.0, 48000.0, 0.5f);
        const juce::AudioBuffer<float> beforeGain (later);
        stage.applyGateGain (later);
        EXPECT_EQ (! identical (later, beforeGain), c.thresholdDb > -40.0f && c.enabled) << c.thresholdDb;
    }
}

TEST (InOutStage, ThresholdChangesReachTheGateAtTheNextBlockOnly)
{
    StageParameterTree parameters;
    InOutStage stage (parameters.tree);
    stage.prepareStage ({ 48000.0, 64, 1 });
    EXPECT_EQ (stage.getAppliedGateThreshold(), -100.0f);

    parameters.set (ParameterIds::gateThreshold, -40.0f);
    EXPECT_FALSE (stage.isGateEnabled());

    juce::AudioBuffer<float> buffer (1, 64);
    juce::dsp::AudioBlock<float> block (buffer);
    stage.process (juce::dsp::ProcessContextReplacing<float> (block));
    EXPECT_NEAR (stage.getAppliedGateThreshold(), -40.0f, 1e-4f);
    EXPECT_NEAR (stage.getGate().getThresholdGain(), 0.01f, 1e-6f);
}

TEST (InOutStage, InputAndOutputGainsFadeInFromSilenceThenFollowTheirParameters)
{
    StageParameterTree parameters;
    parameters.set (ParameterIds::inputGain, 6.0f);
    parameters.set (ParameterIds::outputGain, -6.0f);
    InOutStage stage (parameters.tree);
    stage.prepareStage ({ 48000.0, 4, 1 });

    auto run = [&] (auto applyGain)
    {
        juce::AudioBuffer<float> buffer (1, 4);
        for (int i = 0; i < 4; ++i)
            buffer.setSample (0, i, 1.0f);
        (stage.*applyGain) (buffer);
        return std::vector<float> { buffer.getReadPointer (0), buffer.getReadPointer (0) + 4 };
    };

    const auto up = std::pow (10.0f, 6.0f / 20.0f), down = std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_EQ (run (&InOutStage::applyInputGain)[0], 0.0f);
    EXPECT_NEAR (run (&InOutStage::applyInputGain)[3], up, 1e-5f);
    EXPECT_EQ (run (&InOutStage::applyOutputGain)[0], 0.0f);
    EXPECT_NEAR (run (&InOutStage::applyOutputGain)[0], down, 1e-5f);

    // A reset or a new preparation keeps the ramps where they were.
    stage.reset();
    stage.prepareStage ({ 44100.0, 4, 1 });
    EXPECT_NEAR (run (&InOutStage::applyInputGain)[0], up, 1e-5f);
}

TEST (InOutStage, TransposeAtZeroBypassesTheTransposer)
{
    StageParameterTree parameters;
    InOutStage stage (parameters.tree);
    stage.prepareStage ({ 48000.0, 128, 1 });
    EXPECT_EQ (stage.getTransposeSemitones(), 0);

    juce::AudioBuffer<float> buffer (1, 128);
    TestSignals::fillSine (buffer, 330.0, 48000.0, 0.5f);
    const juce::AudioBuffer<float> input (buffer);
    stage.runTransposerIfActive (buffer);
    EXPECT_TRUE (identical (buffer, input)); // no delay, no filtering
}

TEST (InOutStage, RunsAtEveryRateAndBlockSizeWithoutAllocating)
{
    struct Case { double sampleRate; int blockSize; int channels; };
    std::vector<Case> cases;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 1, 32, 100, 512, 4096 })
            for (int channels : { 1, 2 })
                cases.push_back ({ rate, block, channels });

    for (const auto& c : cases)
    {
        const auto label = ::testing::Message() << c.sampleRate << " Hz, block " << c.blockSize << ", " << c.channels << " ch";
        StageParameterTree parameters;
        parameters.set (ParameterIds::gateThreshold, -60.0f);
        parameters.set (ParameterIds::inputTranspose, 7.0f);
        InOutStage stage (parameters.tree);
        stage.prepareStage ({ c.sampleRate, (juce::uint32) c.blockSize, (juce::uint32) c.channels });

        juce::AudioBuffer<float> buffer (c.channels, c.blockSize);
        juce::dsp::AudioBlock<float> block (buffer);
        const auto totalSamples = (int) (0.1 * c.sampleRate);
        float peak = 0.0f;
        bool finite = true;

        AllocationCounter::Scope allocations;
        for (int start = 0; start < totalSamples; start += c.blockSize)
        {
            if (start > totalSamples / 2)
                parameters.tree.getRawParameterValue (ParameterIds::inputTranspose)->store (-3.0f);

            TestSignals::fillSine (buffer, 220.0, c.sampleRate, 0.3f, start);
            stage.process (juce::dsp::ProcessContextReplacing<float> (block));
            stage.processInput (buffer);
            stage.applyGateGain (buffer);
            stage.applyOutputGain (buffer);

            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    finite = finite && std::isfinite (buffer.getSample (ch, i));
            peak = std::max (peak, buffer.getMagnitude (0, c.blockSize));
        }

        EXPECT_EQ (allocations.allocationsSince(), 0u) << label;
        EXPECT_TRUE (finite) << label;
        EXPECT_GT (peak, 0.1f) << label;
    }
}
