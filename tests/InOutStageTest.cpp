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

    stage.updateParametersIfChanged();
    EXPECT_NEAR (stage.getAppliedGateThreshold(), -40.0f, 1e-4f);
    EXPECT_NEAR (stage.getGate().getThresholdGain(), 0.01f, 1e-6f);
}

TEST (InOutStage, InputAndOutputGainsRampOverTenMillisecondsWhateverTheBlockSize)
{
    // From silence after the first preparation, then a step of each gain:
    // every sample's gain lies on a linear ramp of 480 samples (10 ms at
    // 48 kHz) however the host splits it into blocks, even a block longer
    // than the ramp.
    const auto up = std::pow (10.0f, 6.0f / 20.0f), down = std::pow (10.0f, -6.0f / 20.0f);
    constexpr int rampLength = 480;

    for (const auto blockSize : { 1, 4, 37, 64, 4096 })
    {
        SCOPED_TRACE (::testing::Message() << "blocks of " << blockSize);
        StageParameterTree parameters;
        parameters.set (ParameterIds::inputGain, 6.0f);
        parameters.set (ParameterIds::outputGain, -6.0f);
        InOutStage stage (parameters.tree);
        stage.prepareStage ({ 48000.0, (juce::uint32) blockSize, 1 });

        // The gains each sample of `length` ones gets, block by block.
        auto gains = [&] (void (InOutStage::*applyGain) (juce::AudioBuffer<float>&) noexcept, int length)
        {
            std::vector<float> result;
            juce::AudioBuffer<float> buffer (1, blockSize);
            for (int start = 0; start < length; start += blockSize)
            {
                const auto count = juce::jmin (blockSize, length - start);
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 1, count);
                juce::FloatVectorOperations::fill (view.getWritePointer (0), 1.0f, count);
                (stage.*applyGain) (view);
                result.insert (result.end(), view.getReadPointer (0), view.getReadPointer (0) + count);
            }
            return result;
        };

        auto expectRamp = [&] (const std::vector<float>& applied, float from, float to)
        {
            for (int i = 0; i < (int) applied.size(); ++i)
            {
                const auto expected = i + 1 >= rampLength ? to : from + (to - from) * (float) (i + 1) / (float) rampLength;
                ASSERT_NEAR (applied[(size_t) i], expected, 1e-5f) << "sample " << i;
            }
        };

        expectRamp (gains (&InOutStage::applyInputGain, 2 * rampLength), 0.0f, up);
        expectRamp (gains (&InOutStage::applyOutputGain, 2 * rampLength), 0.0f, down);

        parameters.set (ParameterIds::outputGain, 6.0f);
        expectRamp (gains (&InOutStage::applyOutputGain, 2 * rampLength), down, up);

        // A reset or a new preparation keeps the gains where they were.
        stage.reset();
        stage.prepareStage ({ 44100.0, (juce::uint32) blockSize, 1 });
        EXPECT_NEAR (gains (&InOutStage::applyInputGain, 1)[0], up, 1e-5f);
    }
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
        // The transposer's delay and fade-in, and the block its worker runs ahead.
        const auto totalSamples = (int) (0.1 * c.sampleRate) + 2 * c.blockSize;
        float peak = 0.0f;
        bool finite = true;

        AllocationCounter::Scope allocations;
        for (int start = 0; start < totalSamples; start += c.blockSize)
        {
            if (start > totalSamples / 2)
                parameters.tree.getRawParameterValue (ParameterIds::inputTranspose)->store (-3.0f);

            TestSignals::fillSine (buffer, 220.0, c.sampleRate, 0.3f, start);
            stage.updateParametersIfChanged();
            stage.processInput (buffer);
            stage.applyGateGain (buffer);
            stage.applyOutputGain (buffer);
            stage.getTransposer().pitchShifter.waitForWorker();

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
