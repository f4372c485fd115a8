/*
 * Checks that IRConvolution applies a fixed 5 dB gain on top of its room response. Each test
 * processes 20 sine blocks, first with no response and then with a two-channel response that only
 * scales each side. Every sample is compared with the input times the expected gain for its side.
 */
#include <gtest/gtest.h>

#include "IRConvolution.h"
#include "support/TestWav.h"

#include <cmath>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
    // 10^(5/20), the linear gain of 5 dB.
    constexpr float plusFiveDb = 1.7782794f;
    constexpr float leftTap = 0.5f, rightTap = 0.25f;

    /** A stereo room that only scales each side: left by leftTap, right by rightTap. */
    juce::MemoryBlock scalingRoomWav()
    {
        return TestWav::makeScalingResponseBytes (leftTap, rightTap, 64, rate);
    }

    juce::AudioBuffer<float> sineBlock (int index)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            // The phase runs on across blocks as index * blockSize + i, so the 20 blocks form one
            // continuous sine, the same on both channels.
            const auto value = 0.3f * std::sin (0.05f * (float) (index * blockSize + i));
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }
        return buffer;
    }

    /** The largest difference between the processed block and input x the given gains. */
    float deviation (const juce::AudioBuffer<float>& processed, const juce::AudioBuffer<float>& input,
                     float leftGain, float rightGain)
    {
        float worst = 0.0f;
        for (int i = 0; i < blockSize; ++i)
        {
            worst = juce::jmax (worst, std::abs (processed.getSample (0, i) - leftGain * input.getSample (0, i)));
            worst = juce::jmax (worst, std::abs (processed.getSample (1, i) - rightGain * input.getSample (1, i)));
        }
        return worst;
    }

    const juce::dsp::ProcessSpec spec { rate, (juce::uint32) blockSize, 2 };
}

TEST (StudioRoom, FiveDecibelsApplyAlsoWithoutAResponse)
{
    IRConvolution room;
    // With a null pointer and size 0 the room has no response, and the gain alone must still
    // apply.
    room.setResponseData (nullptr, 0);
    room.prepare (spec);

    for (int index = 0; index < 20; ++index)
    {
        const auto input = sineBlock (index);
        auto block = input;
        room.process (block);
        ASSERT_LT (deviation (block, input, plusFiveDb, plusFiveDb), 1.0e-4f) << "block " << index;
    }
}

TEST (StudioRoom, FiveDecibelsFollowTheResponseOnEachSideFromTheFirstBlock)
{
    const auto roomWav = scalingRoomWav();
    IRConvolution room;
    // Loaded before prepare, so prepare is what puts this response in place.
    room.setResponseData (roomWav.getData(), roomWav.getSize());
    room.prepare (spec);

    // The response is in place when prepare returns.
    for (int index = 0; index < 20; ++index)
    {
        const auto input = sineBlock (index);
        auto block = input;
        room.process (block);
        // With the scaling room the expected gains are 0.5 x 1.778 = 0.889 on the left and 0.25 x
        // 1.778 = 0.445 on the right.
        ASSERT_LT (deviation (block, input, leftTap * plusFiveDb, rightTap * plusFiveDb), 1.0e-4f) << "block " << index;
    }
}
