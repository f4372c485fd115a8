#include <gtest/gtest.h>

#include "PitchDetector.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr int size = 2048;
    constexpr double hostRate = 44100.0;

    /** What the tuner hands over: every second sample of a sine played at the host rate. */
    std::vector<float> decimatedSine (double frequency, float amplitude = 0.5f)
    {
        std::vector<float> block ((size_t) size);
        for (int i = 0; i < size; ++i)
            block[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (2 * i) / hostRate);
        return block;
    }
}

TEST (PitchDetector, ReportsTwiceThePlayedFundamentalOfASine)
{
    struct Case { double played; };
    const Case cases[] = { { 110.0 }, { 82.41 }, { 196.0 }, { 329.63 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.played);
        PitchDetector detector (size, (float) hostRate);
        const auto block = decimatedSine (c.played);
        EXPECT_NEAR (detector.getPitch (block.data()), 2.0 * c.played, 0.01 * c.played);
    }
}

TEST (PitchDetector, FindsNoPitchWhereThereIsNone)
{
    PitchDetector detector (size, (float) hostRate);

    const std::vector<float> zeros ((size_t) size, 0.0f);
    EXPECT_EQ (detector.getPitch (zeros.data()), -1.0f);
    EXPECT_TRUE (detector.getPeaks().isEmpty());

    // Noise has key maxima, but none that reads as a pitch.
    juce::Random random (1234);
    std::vector<float> noise ((size_t) size);
    for (auto& sample : noise)
        sample = random.nextFloat() * 2.0f - 1.0f;
    EXPECT_EQ (detector.getPitch (noise.data()), -1.0f);
    EXPECT_FALSE (detector.getPeaks().isEmpty());

    // 20 Hz played reads as 40 Hz, below the 42 Hz floor.
    const auto subsonic = decimatedSine (20.0);
    EXPECT_EQ (detector.getPitch (subsonic.data()), -1.0f);
}

TEST (PitchDetector, UsesTheRateItIsGiven)
{
    PitchDetector detector (size, (float) hostRate);
    const auto block = decimatedSine (110.0);
    detector.setSampleRate (88200.0f);
    EXPECT_NEAR (detector.getPitch (block.data()), 440.0, 2.0);
}

TEST (PitchDetector, RepeatedCallsAllocateNothing)
{
    PitchDetector detector (size, (float) hostRate);
    const auto block = decimatedSine (146.83);
    detector.getPitch (block.data());

    AllocationCounter::Scope allocations;
    for (int i = 0; i < 3; ++i)
        detector.getPitch (block.data());
    EXPECT_EQ (allocations.allocationsSince(), 0u);
}
