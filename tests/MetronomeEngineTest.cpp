/*
 * Checks MetronomeEngine's rendering at 44.1 kHz with a flat 300-sample click at 0.5, so any
 * non-zero sample means a click is sounding and its level reads the gain directly. The Metronome
 * fixture loads the click and prepares the engine, then keeps an absolute sample position and a
 * sounding flag across calls, so clickOnsets finds onsets that straddle block edges; spacings
 * turns onsets into gaps. The tests cover beat timing with fractional periods carried over, where
 * the first click lands, bar accents, stop and restart, gain ramps, channel routing, tempo
 * validation, tap tempo, loading and resampling, and rendering without allocation.
 */
#include <gtest/gtest.h>

#include "MetronomeEngine.h"
#include "support/AllocationCounter.h"
#include "support/TestWav.h"

#include <cmath>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int clickLength = 300;
    constexpr float clickLevel = 0.5f;

    /** A flat click: every sample of it at clickLevel, so onsets and gains are easy to read. */
    juce::MemoryBlock flatClickWav (int channels = 1)
    {
        return TestWav::makeFlatBytes (clickLevel, channels, clickLength, rate);
    }

    struct Metronome
    {
        // Defaults to 512-sample blocks and a mono click.
        explicit Metronome (int samplesPerBlock = 512, int channels = 1)
            : clickBytes (flatClickWav (channels)), blockSize (samplesPerBlock)
        {
            EXPECT_TRUE (engine.loadClickSample (clickBytes.getData(), clickBytes.getSize()));
            engine.prepare (rate, samplesPerBlock);
        }

        /** Runs blocks and returns the absolute sample index of every click onset. */
        std::vector<juce::int64> clickOnsets (int numBlocks, int outputChannels = 2)
        {
            std::vector<juce::int64> onsets;
            // Two output channels by default; onsets are read from channel 0 only.
            juce::AudioBuffer<float> buffer (outputChannels, blockSize);
            for (int b = 0; b < numBlocks; ++b)
            {
                buffer.clear();
                engine.process (buffer);
                for (int i = 0; i < blockSize; ++i)
                {
                    // An onset is a non-zero sample after a zero one, so a click running over a
                    // block edge is counted once, because sounding carries over.
                    const auto now = buffer.getSample (0, i) != 0.0f;
                    if (now && ! sounding)
                        onsets.push_back (position + i);
                    sounding = now;
                }
                // Advances by whole blocks, so each onset is an index from the first block this
                // fixture rendered.
                position += blockSize;
            }
            return onsets;
        }

        void runBlocks (int numBlocks)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int b = 0; b < numBlocks; ++b)
            {
                buffer.clear();
                engine.process (buffer);
            }
        }

        juce::MemoryBlock clickBytes;
        int blockSize;
        MetronomeEngine engine;
        // position and sounding persist across calls, so separate clickOnsets calls read as one
        // stream.
        juce::int64 position = 0;
        bool sounding = false;
    };

    // n onsets give n - 1 gaps; zero or one onset gives none.
    std::vector<juce::int64> spacings (const std::vector<juce::int64>& onsets)
    {
        std::vector<juce::int64> result;
        for (size_t i = 1; i < onsets.size(); ++i)
            result.push_back (onsets[i] - onsets[i - 1]);
        return result;
    }
}

TEST (MetronomeClicks, ClickSpacingFollowsTheTempoWithTheFractionCarried)
{
    struct Case { int tempo; double period; };
    // 120 BPM divides evenly (22,050 samples); 110 and 97 give 24,054.55 and 27,278.35, so their
    // gaps must alternate between two whole lengths.
    const Case cases[] = { { 120, 22050.0 }, { 110, 60.0 / 110.0 * rate }, { 97, 60.0 / 97.0 * rate } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tempo);
        Metronome metronome;
        metronome.engine.setTempo (c.tempo);
        metronome.engine.start();
        // 1000 blocks are 512,000 samples, about 18 beats even at 97 BPM, enough for the ten gaps
        // required.
        const auto onsets = metronome.clickOnsets (1000);
        const auto gaps = spacings (onsets);
        ASSERT_GE (gaps.size(), 10u);

        for (const auto gap : gaps)
        {
            // Each gap is the period rounded down or up, never further off.
            EXPECT_GE (gap, (juce::int64) std::floor (c.period));
            EXPECT_LE (gap, (juce::int64) std::ceil (c.period));
        }

        const auto average = (double) (onsets.back() - onsets.front()) / (double) gaps.size();
        // The mean over the whole run stays within 1/n samples of the period, so the dropped
        // fractions are carried, not lost: at 110 BPM, 24,054 and 24,055 mix to 24,054.55.
        EXPECT_NEAR (average, c.period, 1.0 / (double) gaps.size());
    }
}

TEST (MetronomeClicks, TheFirstClickStartsOnTheLastSampleOfTheFirstBlock)
{
    Metronome metronome (512);
    metronome.engine.start();
    juce::AudioBuffer<float> empty (2, 0);
    metronome.engine.process (empty); // an empty block does not count as the first
    const auto onsets = metronome.clickOnsets (1);
    ASSERT_EQ (onsets.size(), 1u);
    // 511 is the last sample of the first 512-sample block.
    EXPECT_EQ (onsets.front(), 511);
    // The very first click is the bar's accent on beat 0, not a plain beat.
    EXPECT_TRUE (metronome.engine.consumeAccentFlag());
    EXPECT_FALSE (metronome.engine.consumeBeatFlag());
    EXPECT_EQ (metronome.engine.getCurrentBeat(), 0);
}

TEST (MetronomeClicks, AnOverdueBeatAfterATempoRiseFallsOnTheFirstSample)
{
    Metronome metronome (512);
    metronome.engine.setTempo (60);
    metronome.engine.start();
    // At 60 BPM the click sounds at sample 511; 30 more blocks put about 15,360 samples since it,
    // well past the 11,025-sample period at 240 BPM.
    metronome.clickOnsets (1);
    metronome.clickOnsets (30); // about 0.35 s after the click: overdue at 240 BPM

    metronome.engine.setTempo (240);
    const auto onsets = metronome.clickOnsets (1);
    ASSERT_EQ (onsets.size(), 1u);
    // The overdue click falls on the block's first sample rather than being skipped.
    EXPECT_EQ (onsets.front(), metronome.position - 512);
}

TEST (MetronomeClicks, TheFirstBeatOfEveryBarIsAccented)
{
    Metronome metronome (441);
    metronome.engine.setTempo (240); // a beat every 11,025 samples, 25 blocks
    metronome.engine.start();

    std::vector<int> accentedBeats, plainBeats;
    // 225 blocks are nine beats: three bars' accents and two bars' plain beats.
    for (int block = 0; block < 25 * 9; ++block)
    {
        metronome.runBlocks (1);
        const auto accent = metronome.engine.consumeAccentFlag();
        const auto beat = metronome.engine.consumeBeatFlag();
        // Each block is shorter than a beat, so one block never raises both flags.
        EXPECT_FALSE (accent && beat);
        if (accent)
            accentedBeats.push_back (metronome.engine.getCurrentBeat());
        if (beat)
            plainBeats.push_back (metronome.engine.getCurrentBeat());
    }

    EXPECT_EQ (accentedBeats, (std::vector<int> { 0, 0, 0 }));
    EXPECT_EQ (plainBeats, (std::vector<int> { 1, 2, 3, 1, 2, 3 }));
}

TEST (MetronomeClicks, StoppedRendersNothingAndStartingRestartsTheBar)
{
    Metronome metronome;
    // Before start, 200 blocks render no click.
    EXPECT_TRUE (metronome.clickOnsets (200).empty());

    metronome.engine.setTempo (240);
    metronome.engine.start();
    metronome.clickOnsets (50);
    metronome.engine.stop();
    EXPECT_FALSE (metronome.engine.isRunning());
    metronome.runBlocks (100);
    // Drains any accent flag left from before, so the check below sees only the restart's.
    metronome.engine.consumeAccentFlag();

    metronome.engine.start();
    metronome.runBlocks (1);
    // After a restart, the first block sounds an accent on beat 0 again.
    EXPECT_TRUE (metronome.engine.consumeAccentFlag());
    EXPECT_EQ (metronome.engine.getCurrentBeat(), 0);
}

TEST (MetronomeLevel, GainRampsOverOneBlockAndMinus100IsSilence)
{
    Metronome metronome (512);
    metronome.engine.setTempo (60);
    metronome.engine.start();
    metronome.runBlocks (1); // the click starts on the last sample

    metronome.engine.setGain (-6.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    // The click started on the last sample of the previous block and is 300 samples long, so this
    // whole ramp block plays it.
    metronome.engine.process (buffer);
    EXPECT_FLOAT_EQ (metronome.engine.getGain(), -6.0f);

    // The click is flat, so the block shows the ramp from 0 dB to -6 dB itself.
    const auto target = std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (buffer.getSample (0, 0), clickLevel, 1.0e-3f);
    // The gain factor falls linearly over the block: target is about 0.501, so at sample 128 it is
    // 1 - 0.499 × 128/512 ≈ 0.875 and the sample ≈ 0.438.
    EXPECT_NEAR (buffer.getSample (0, 128), clickLevel * (1.0f + (target - 1.0f) * 128.0f / 512.0f), 1.0e-3f);
    // At sample 200 the ramp is still short of -6 dB: it spans the whole block, not the click.
    EXPECT_GT (buffer.getSample (0, 200), clickLevel * target);

    metronome.engine.setGain (-100.0f);
    // One block lets the ramp reach -100 dB before the silence checks.
    metronome.runBlocks (1);
    buffer.clear();
    metronome.engine.setTempo (240);
    // 200 blocks at 240 BPM cover about nine clicks, all of them required to render exactly 0.
    for (int i = 0; i < 200; ++i)
    {
        metronome.engine.process (buffer);
        ASSERT_EQ (buffer.getMagnitude (0, 512), 0.0f) << "block " << i;
    }
}

TEST (MetronomeOutput, OnlyTheFirstTwoOutputChannelsGetTheClick)
{
    for (const auto channels : { 1, 2, 3 })
    {
        SCOPED_TRACE (channels);
        // A two-channel click, played into outputs of one, two and three channels.
        Metronome metronome (512, 2);
        metronome.engine.start();
        juce::AudioBuffer<float> buffer (channels, 512);
        buffer.clear();
        metronome.engine.process (buffer);

        for (int channel = 0; channel < channels; ++channel)
            EXPECT_EQ (buffer.getSample (channel, 511), channel < 2 ? clickLevel : 0.0f) << "channel " << channel;
    }
}

TEST (MetronomeTempo, ZeroAndNegativeTemposAreIgnored)
{
    Metronome metronome;
    // Zero, a negative value and the lowest int all leave the default 120 in place.
    for (const auto tempo : { 0, -5, std::numeric_limits<int>::min() })
    {
        metronome.engine.setTempo (tempo);
        EXPECT_EQ (metronome.engine.getTempo(), 120);
    }

    metronome.engine.start();
    const auto gaps = spacings (metronome.clickOnsets (300));
    ASSERT_FALSE (gaps.empty());
    // 22,050 samples is 120 BPM at 44.1 kHz.
    EXPECT_EQ (gaps.front(), 22050);
}

TEST (MetronomeTapTempo, IntervalsGiveTheClampedTempo)
{
    // Taps are noticed at block starts: intervals are whole numbers of 441-sample blocks.
    struct Case { int blocksBetweenTaps; int tempo; };
    const Case cases[] = {
        { 50, 120 },  // 22,050 samples
        { 300, 60 },  // 3 s, capped at 2 s (30 BPM), raised to 60
        { 20, 240 },  // 8,820 samples: 300 BPM, lowered to 240
        { 45, 133 },  // 19,845 samples: 133.3 BPM truncated
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.blocksBetweenTaps);
        Metronome metronome (441);
        metronome.engine.tap();
        metronome.runBlocks (c.blocksBetweenTaps);
        // A single tap gives no interval, so no tempo change is pending.
        EXPECT_EQ (metronome.engine.consumeTempoChange(), 0.0f);
        metronome.engine.tap();
        // The second tap takes effect at the start of the next block.
        metronome.runBlocks (1);
        EXPECT_EQ (metronome.engine.getTempo(), c.tempo);
        // The change is reported as 1.0 once, then 0.0 until the next one.
        EXPECT_EQ (metronome.engine.consumeTempoChange(), 1.0f);
        EXPECT_EQ (metronome.engine.consumeTempoChange(), 0.0f);
    }
}

TEST (MetronomeTapTempo, TheTempoIsTheMeanOfTheLastFiveIntervals)
{
    Metronome metronome (441);
    // Intervals in blocks: the first one falls out of the history after six of them.
    const int intervals[] = { 20, 40, 40, 50, 50, 60, 60 };
    metronome.engine.tap();
    for (const auto blocks : intervals)
    {
        metronome.runBlocks (blocks);
        metronome.engine.tap();
    }
    metronome.runBlocks (1);

    // 52 blocks × 441 = 22,932 samples; 2,646,000 / 22,932 ≈ 115.4, truncated to 115 BPM.
    const auto mean = (40 + 50 + 50 + 60 + 60) / 5.0 * 441.0;
    EXPECT_EQ (metronome.engine.getTempo(), (int) (rate * 60.0 / mean));
    // The sequence is still open after the last tap.
    EXPECT_TRUE (metronome.engine.isTapping());

    metronome.engine.resetTapTempo();
    EXPECT_FALSE (metronome.engine.isTapping());

    // A new sequence starts from scratch: its first interval alone sets the tempo.
    metronome.engine.tap();
    metronome.runBlocks (50);
    metronome.engine.tap();
    metronome.runBlocks (1);
    EXPECT_EQ (metronome.engine.getTempo(), 120);
}

TEST (MetronomeTapTempo, TappingWhileRunningRetimesTheClicks)
{
    Metronome metronome (441);
    metronome.engine.start();
    metronome.engine.tap();
    // 25 blocks of 441 samples between the two taps: 11,025 samples.
    metronome.clickOnsets (25);
    metronome.engine.tap(); // 11,025 samples: 240 BPM
    const auto gaps = spacings (metronome.clickOnsets (400));
    ASSERT_GE (gaps.size(), 3u);
    // The last gap shows the clicks have taken the tapped period.
    EXPECT_EQ (gaps.back(), 11025);
}

TEST (MetronomeLoading, UnreadableBytesKeepTheClickItHad)
{
    Metronome metronome (256);
    const char junk[] = "not a wav file at all";
    // Both calls fail and leave the click loaded by the fixture.
    EXPECT_FALSE (metronome.engine.loadClickSample (junk, sizeof (junk)));
    EXPECT_FALSE (metronome.engine.loadClickSample (nullptr, 0));

    metronome.engine.start();
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    metronome.engine.process (buffer);
    // The old click still sounds at full level on the last sample of the first block.
    EXPECT_EQ (buffer.getSample (0, 255), clickLevel);
}

TEST (MetronomeLoading, TheClickIsResampledToTheDeviceRate)
{
    Metronome metronome (480);
    // Prepared again at 96 kHz after loading a 44.1 kHz click, so 300 samples should stretch to
    // about 653.
    metronome.engine.prepare (96000.0, 480);
    metronome.engine.setTempo (60);
    metronome.engine.start();

    juce::AudioBuffer<float> buffer (1, 480);
    int soundingSamples = 0;
    for (int b = 0; b < 10; ++b)
    {
        buffer.clear();
        metronome.engine.process (buffer);
        for (int i = 0; i < 480; ++i)
            soundingSamples += std::abs (buffer.getSample (0, i)) > 0.25f ? 1 : 0;
    }
    EXPECT_NEAR (soundingSamples, clickLength * 96000.0 / rate, 8.0); // less the interpolator's latency
}

TEST (MetronomeProcessing, RenderingAllocatesNothing)
{
    Metronome metronome (256);
    metronome.engine.setTempo (240);
    juce::AudioBuffer<float> buffer (2, 256);

    // The scope counts allocations from here on, so start, both taps and every process call are
    // inside it.
    AllocationCounter::Scope allocations;
    metronome.engine.start();
    metronome.engine.tap();
    for (int i = 0; i < 500; ++i)
    {
        buffer.clear();
        metronome.engine.process (buffer);
        if (i == 100)
            metronome.engine.tap();
    }
    EXPECT_EQ (allocations.allocationsSince(), 0u);
}
