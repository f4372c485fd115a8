/*
 * Tests the audio-thread side of Tuner. pushBuffer marks blocks whose peak magnitude is at most
 * 1e-4 as silent, and zeroes the other blocks only while the tuner is both open and muted. While
 * open, it sums all channels into a 4096-sample FIFO. The sample that finds the FIFO full hands
 * every second FIFO sample to the 2048-sample analysis buffer, sets bufferReady, and then starts
 * the next FIFO. Ramp blocks make each sample's origin readable from its value.
 */
#include <gtest/gtest.h>

#include "Tuner.h"
#include "support/AllocationCounter.h"

namespace
{
    juce::AudioBuffer<float> constantBlock (int channels, int numSamples, float value)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        for (int channel = 0; channel < channels; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);
        return buffer;
    }

    /** A block whose samples count up from first, so that positions can be traced. */
    juce::AudioBuffer<float> rampBlock (int numSamples, float first)
    {
        juce::AudioBuffer<float> buffer (1, numSamples);
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (0, i, first + (float) i);
        return buffer;
    }

    void feed (Tuner& tuner, int numSamples, float firstValue)
    {
        auto block = rampBlock (numSamples, firstValue);
        tuner.pushBuffer (block);
    }
}

TEST (TunerFeed, BlocksAtOrBelowTheThresholdAreSilentAndPassUnmuted)
{
    struct Case { float peak; bool silent; };
    // The silence test compares magnitude, so -1e-4 counts as silent and the limit itself is
    // inclusive.
    const Case cases[] = { { 0.0f, true }, { 1.0e-4f, true }, { -1.0e-4f, true }, { 1.0001e-4f, false }, { -0.5f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.peak);
        Tuner tuner;
        tuner.open = true;
        tuner.mute = true;

        auto block = constantBlock (2, 64, 0.0f);
        block.setSample (1, 40, c.peak);
        tuner.pushBuffer (block);

        EXPECT_EQ (tuner.silence.load(), c.silent);
        // The mute applies only to blocks that are not silent.
        EXPECT_EQ (block.getSample (1, 40), c.silent ? c.peak : 0.0f);
    }
}

TEST (TunerFeed, AClosedTunerNeitherMeasuresNorMutes)
{
    Tuner tuner;
    tuner.mute = true;
    auto block = constantBlock (2, 4096 * 2, 0.3f);
    tuner.pushBuffer (block);

    EXPECT_TRUE (tuner.silence.load());
    EXPECT_FALSE (tuner.bufferReady.load());
    EXPECT_FLOAT_EQ (block.getSample (0, 100), 0.3f);
}

TEST (TunerFeed, TheAnalysisBlockHoldsEverySecondSampleOfTheFifo)
{
    Tuner tuner;
    tuner.open = true;

    // The FIFO is handed over when the sample after the 4096th arrives.
    feed (tuner, 4096, 1.0f);
    EXPECT_FALSE (tuner.bufferReady.load());
    // This 4097th sample triggers the handover. Because the ramp starts at 1, analysis[i] holds
    // FIFO[2i] = 1 + 2i, so analysis[2047] is 4095.
    feed (tuner, 1, 9999.0f);
    ASSERT_TRUE (tuner.bufferReady.load());

    const auto* analysis = tuner.analysisBuffer.getReadPointer (0);
    ASSERT_EQ (tuner.analysisBuffer.getNumSamples(), 2048);
    for (int i : { 0, 1, 2, 1000, 2047 })
        EXPECT_FLOAT_EQ (analysis[i], 1.0f + (float) (2 * i)) << "analysis sample " << i;
}

TEST (TunerFeed, StereoIsSummedUnscaledAndMonoPassesAsItIs)
{
    for (const auto channels : { 1, 2 })
    {
        Tuner tuner;
        tuner.open = true;
        auto block = constantBlock (channels, 4097, 0.25f);
        tuner.pushBuffer (block);
        ASSERT_TRUE (tuner.bufferReady.load());
        // Sums, not averages: two channels of 0.25 give 0.5.
        EXPECT_FLOAT_EQ (tuner.analysisBuffer.getSample (0, 7), 0.25f * (float) channels);
    }
}

TEST (TunerFeed, BlocksAreDroppedWhileTheLastIsUntaken)
{
    Tuner tuner;
    tuner.open = true;

    feed (tuner, 4097, 1.0f);
    ASSERT_TRUE (tuner.bufferReady.load());

    // The editor does not take it: the next full FIFO is dropped, the old block stays.
    feed (tuner, 4096, 50000.0f);
    // Analysis sample 3 is 1 + 2·3 = 7, taken from the first FIFO. The second full FIFO was
    // discarded because bufferReady was still set.
    EXPECT_FLOAT_EQ (tuner.analysisBuffer.getSample (0, 3), 7.0f);

    // Taken now: the FIFO after the dropped one reaches the analysis block.
    tuner.bufferReady = false;
    feed (tuner, 4096, 90000.0f);
    feed (tuner, 1, 0.5f);
    ASSERT_TRUE (tuner.bufferReady.load());
    // Trace: the dropped handover was triggered by 54095, which began the next FIFO. The values
    // 90000 to 90000+4094 filled it, and 94095 handed it over. So analysis[0] is 54095 and
    // analysis[1] is FIFO[2] = 90001.
    EXPECT_FLOAT_EQ (tuner.analysisBuffer.getSample (0, 0), 50000.0f + 4095.0f);
    EXPECT_FLOAT_EQ (tuner.analysisBuffer.getSample (0, 1), 90001.0f);
}

TEST (TunerFeed, ClosingAndReopeningContinuesTheFifo)
{
    Tuner tuner;
    tuner.open = true;
    feed (tuner, 3000, 1.0f);
    tuner.open = false;
    // Closed blocks are not stored, but the FIFO keeps its fill of 3000. The next 1096 samples
    // fill it, and the 1097th triggers the handover.
    feed (tuner, 3000, 1.0f);
    tuner.open = true;
    feed (tuner, 1097, 3001.0f);
    ASSERT_TRUE (tuner.bufferReady.load());
    EXPECT_FLOAT_EQ (tuner.analysisBuffer.getSample (0, 2047), 4095.0f);
}

TEST (TunerFeed, TheDetectorWorksAtTheFullProcessorRate)
{
    Tuner tuner;
    EXPECT_EQ (tuner.pitchDetector.getSize(), 2048);
    EXPECT_FLOAT_EQ (tuner.pitchDetector.getSampleRate(), 44100.0f);
    EXPECT_EQ (tuner.pitchDetector.getNsdf().size(), 2048);
    EXPECT_TRUE (tuner.pitchDetector.getPeaks().isEmpty());

    // The cast truncates, so the detector gets 48000.
    tuner.setSampleRate ((int) 48000.7);
    EXPECT_FLOAT_EQ (tuner.pitchDetector.getSampleRate(), 48000.0f);
}

TEST (TunerFeed, FeedingAllocatesNothing)
{
    Tuner tuner;
    tuner.open = true;
    tuner.mute = true;
    auto block = rampBlock (512, 1.0f);

    AllocationCounter::Scope allocations;
    for (int i = 0; i < 40; ++i)
    {
        tuner.pushBuffer (block);
        // Clearing bufferReady on some passes makes the loop cover both the handover path and the
        // drop path.
        tuner.bufferReady = (i % 3) == 0;
    }
    EXPECT_EQ (allocations.allocationsSince(), 0u);
}
