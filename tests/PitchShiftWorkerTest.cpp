#include <gtest/gtest.h>

#include "BungeePitchShifter.h"
#include "PitchShiftStream.h"
#include "StageTestSupport.h"
#include "support/AllocationCounter.h"

#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;

    // Longer than the stream takes to give out what it holds after its input stops.
    constexpr double restSeconds = 0.5;

    /** One call a host's blocks make on the shifter. */
    struct Call
    {
        enum class Type { process, idle, pitch, restart };
        Type type;
        int numChannels = 0; // process
        int numFrames = 0;   // process, idle
        float ratio = 1.0f;  // pitch
    };

    /** A different tone on each channel, by absolute frame position. */
    void fillTones (juce::AudioBuffer<float>& buffer, juce::int64 position)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * (330.0 + 110.0 * c)
                                                                 * (double) (position + i) / sampleRate));
    }

    /** Blocks of a tone, then a pitch change, a stretch in mono, stereo again,
        a pause (idle, restart and a new pitch), the tone again, then a pause
        long enough for the stream to give out all it held and the tone again
        without a restart. */
    std::vector<Call> patternOf (int blockSize, double secondsPerPart)
    {
        std::vector<Call> calls;
        const auto blocks = juce::jmax (1, (int) (secondsPerPart * sampleRate / blockSize));
        const auto play = [&] (int numChannels, int count)
        {
            for (int b = 0; b < count; ++b)
                calls.push_back ({ Call::Type::process, numChannels, blockSize });
        };

        calls.push_back ({ Call::Type::pitch, 0, 0, PitchShiftStream::ratioForSemitones (7) });
        play (2, blocks);
        calls.push_back ({ Call::Type::pitch, 0, 0, PitchShiftStream::ratioForSemitones (-5) });
        play (2, blocks);
        play (1, blocks);
        play (2, blocks);
        for (int b = 0; b < blocks; ++b)
            calls.push_back ({ Call::Type::idle, 0, blockSize });
        calls.push_back ({ Call::Type::pitch, 0, 0, PitchShiftStream::ratioForSemitones (12) });
        calls.push_back ({ Call::Type::restart });
        play (2, 2 * blocks);
        for (int b = 0; b < juce::jmax (blocks, (int) (restSeconds * sampleRate) / blockSize); ++b)
            calls.push_back ({ Call::Type::idle, 0, blockSize });
        play (2, blocks);
        return calls;
    }

    /** What the shifter must play: the stream's output for the same calls,
        later by the shifter's lead, with nothing from before a restart, nor on
        a channel from before its last block left out. One vector per channel
        holds the blocks' output in order (zeros where a channel was not played). */
    struct Expected
    {
        std::vector<float> output[2];
    };

    Expected runStreamLagged (const std::vector<Call>& calls, int maximumBlockSize, int aheadFrames)
    {
        PitchShiftStream stream;
        stream.prepare ({ sampleRate, (juce::uint32) maximumBlockSize, 2 });

        std::vector<float> timeline[2];
        juce::int64 position = 0, mutedBefore = 0, channelMutedBefore[2] = { 0, 0 };
        Expected expected;
        juce::AudioBuffer<float> buffer (2, maximumBlockSize);

        for (const auto& call : calls)
        {
            switch (call.type)
            {
                case Call::Type::pitch: stream.setPitch (call.ratio); break;
                case Call::Type::restart: stream.restart(); mutedBefore = position; break;
                case Call::Type::idle:
                    stream.idle (call.numFrames);
                    for (auto& channel : timeline)
                        channel.insert (channel.end(), (size_t) call.numFrames, 0.0f);
                    position += call.numFrames;
                    break;
                case Call::Type::process:
                {
                    buffer.setSize (call.numChannels, call.numFrames, false, false, true);
                    fillTones (buffer, position);
                    stream.process (buffer);
                    for (int c = 0; c < 2; ++c)
                    {
                        if (c < call.numChannels)
                            timeline[c].insert (timeline[c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + call.numFrames);
                        else
                        {
                            timeline[c].insert (timeline[c].end(), (size_t) call.numFrames, 0.0f);
                            channelMutedBefore[c] = position + call.numFrames;
                        }
                    }

                    for (int c = 0; c < call.numChannels; ++c)
                        for (int i = 0; i < call.numFrames; ++i)
                        {
                            const auto source = position - aheadFrames + i;
                            const auto audible = source >= std::max (mutedBefore, channelMutedBefore[c]);
                            expected.output[c].push_back (audible ? timeline[c][(size_t) source] : 0.0f);
                        }
                    position += call.numFrames;
                    break;
                }
            }
        }
        return expected;
    }

    /** Makes the calls on the shifter; a late worker is waited for after each call (not offline). */
    Expected runShifter (BungeePitchShifter& shifter, const std::vector<Call>& calls, int maximumBlockSize, bool waitForWorker,
                         juce::int64 position = 0)
    {
        Expected played;
        juce::AudioBuffer<float> buffer (2, maximumBlockSize);

        for (const auto& call : calls)
        {
            switch (call.type)
            {
                case Call::Type::pitch: shifter.setPitch (call.ratio); break;
                case Call::Type::restart: shifter.restart(); break;
                case Call::Type::idle: shifter.idle (call.numFrames); position += call.numFrames; break;
                case Call::Type::process:
                    buffer.setSize (call.numChannels, call.numFrames, false, false, true);
                    fillTones (buffer, position);
                    shifter.process (buffer);
                    for (int c = 0; c < call.numChannels; ++c)
                        played.output[c].insert (played.output[c].end(), buffer.getReadPointer (c),
                                                 buffer.getReadPointer (c) + call.numFrames);
                    position += call.numFrames;
                    break;
            }

            if (waitForWorker)
                shifter.waitForWorker();
        }
        return played;
    }

    /** The first frame where two outputs differ, or -1. */
    int firstDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        if (a.size() != b.size())
            return (int) std::min (a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return (int) i;
        return -1;
    }

    float loudest (const std::vector<float>& signal, size_t begin, size_t end)
    {
        auto peak = 0.0f;
        for (auto i = begin; i < end; ++i)
            peak = std::max (peak, std::abs (signal[i]));
        return peak;
    }
}

TEST (PitchShiftWorker, PlaysTheStreamsOutputLaterByItsLeadSampleForSample)
{
    struct Case { int blockSize; double secondsPerPart; bool offline; };
    std::vector<Case> cases;
    for (auto offline : { false, true })
        for (const auto& sizes : { std::pair<int, double> { 1, 0.05 }, { 32, 0.15 }, { 128, 0.2 }, { 1000, 0.3 } })
            cases.push_back ({ sizes.first, sizes.second, offline });

    for (const auto& c : cases)
    {
        const auto label = ::testing::Message() << "block " << c.blockSize << (c.offline ? ", offline" : ", real time");
        const auto calls = patternOf (c.blockSize, c.secondsPerPart);

        BungeePitchShifter shifter;
        shifter.setRendersOffline (c.offline);
        shifter.prepare ({ sampleRate, (juce::uint32) c.blockSize, 2 });
        EXPECT_TRUE (shifter.getAheadFrames() == c.blockSize + 288 || shifter.getAheadFrames() == c.blockSize + 576) << label;

        const auto played = runShifter (shifter, calls, c.blockSize, ! c.offline);
        const auto expected = runStreamLagged (calls, c.blockSize, shifter.getAheadFrames());

        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_GT (loudest (expected.output[ch], 0, expected.output[ch].size()), 0.1f) << label;
            EXPECT_EQ (firstDifference (played.output[ch], expected.output[ch]), -1) << label << ", channel " << ch;
        }
        EXPECT_EQ (shifter.getLateFrames(), 0) << label;
        EXPECT_EQ (shifter.getDroppedCalls(), 0) << label;
    }
}

TEST (PitchShiftWorker, ALateWorkerGivesZerosWithoutAWaitAndTheStreamStaysInStep)
{
    constexpr int blockSize = 128;
    const auto before = (int) (0.5 * sampleRate) / blockSize;
    constexpr int lateBlocks = 40;
    const auto after = (int) (0.5 * sampleRate) / blockSize;

    std::vector<Call> calls { { Call::Type::pitch, 0, 0, PitchShiftStream::ratioForSemitones (5) } };
    calls.insert (calls.end(), (size_t) (before + lateBlocks + after), Call { Call::Type::process, 2, blockSize });

    BungeePitchShifter shifter;
    shifter.prepare ({ sampleRate, blockSize, 2 });
    const auto expected = runStreamLagged (calls, blockSize, shifter.getAheadFrames());

    // Timely, then the worker held back for 40 blocks: the audio thread goes on
    // (a wait would never end), then the worker catches up.
    const std::vector<Call> timely (calls.begin(), calls.begin() + 1 + before);
    const std::vector<Call> late (calls.begin() + 1 + before, calls.begin() + 1 + before + lateBlocks);
    const std::vector<Call> caughtUp (calls.begin() + 1 + before + lateBlocks, calls.end());

    auto played = runShifter (shifter, timely, blockSize, true);
    EXPECT_EQ (shifter.getLateFrames(), 0);

    shifter.holdWorkerForTesting (true);
    const auto playedLate = runShifter (shifter, late, blockSize, false, before * blockSize);
    shifter.holdWorkerForTesting (false);
    shifter.waitForWorker();
    const auto playedAfter = runShifter (shifter, caughtUp, blockSize, true, (before + lateBlocks) * blockSize);

    // The frames the worker had delivered before it was held, then zeros.
    const auto lateStart = (size_t) (before * blockSize);
    const auto delivered = (size_t) (shifter.getAheadFrames());
    const auto lateEnd = lateStart + (size_t) (lateBlocks * blockSize);
    EXPECT_EQ (shifter.getLateFrames(), (juce::int64) (lateBlocks * blockSize) - (juce::int64) delivered);
    EXPECT_EQ (shifter.getDroppedCalls(), 0);

    for (int ch = 0; ch < 2; ++ch)
    {
        auto& output = played.output[ch];
        output.insert (output.end(), playedLate.output[ch].begin(), playedLate.output[ch].end());
        ASSERT_EQ (output.size(), lateEnd);

        for (size_t i = lateStart; i < lateStart + delivered; ++i)
            ASSERT_EQ (output[i], expected.output[ch][i]) << "channel " << ch << ", frame " << i;
        EXPECT_EQ (loudest (output, lateStart + delivered, lateEnd), 0.0f) << "channel " << ch;

        // Afterwards, in step: exactly the output of a timely worker.
        const std::vector<float> expectedAfter (expected.output[ch].begin() + (long) lateEnd, expected.output[ch].end());
        EXPECT_GT (loudest (expectedAfter, 0, expectedAfter.size()), 0.1f);
        EXPECT_EQ (firstDifference (playedAfter.output[ch], expectedAfter), -1) << "channel " << ch;
    }
}

TEST (PitchShiftWorker, AFullQueueDropsCallsWithoutBlockingOrAllocatingAndTheStreamRestarts)
{
    constexpr int blockSize = 32;
    BungeePitchShifter shifter;
    shifter.setPitch (PitchShiftStream::ratioForSemitones (-7));
    shifter.prepare ({ sampleRate, blockSize, 2 });

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::int64 position = 0;
    std::vector<float> output[2];
    for (auto& channel : output)
        channel.reserve ((size_t) (7000 * blockSize));
    const auto playBlock = [&] (bool keepUp)
    {
        TestSignals::fillSine (buffer, 220.0, sampleRate, 0.4f, position);
        shifter.process (buffer);
        if (keepUp)
            shifter.waitForWorker();
        for (int c = 0; c < 2; ++c)
            output[c].insert (output[c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
        position += blockSize;
    };

    for (int block = 0; block < 1000; ++block)
        playBlock (true);

    // With the worker held, far more calls than the queue and its input ring
    // hold: the audio thread neither waits nor allocates.
    shifter.holdWorkerForTesting (true);
    {
        AllocationCounter::Scope allocations;
        for (int block = 0; block < 3000; ++block)
        {
            if (block % 100 == 0)
                shifter.setPitch (PitchShiftStream::ratioForSemitones (block % 200 == 0 ? 4 : -7));
            playBlock (false);
        }
        EXPECT_EQ (allocations.allocationsSince(), 0u);
    }
    shifter.holdWorkerForTesting (false);
    EXPECT_GT (shifter.getDroppedCalls(), 0);

    // The stream restarts with the pitch last set and plays on without gaps,
    // both channels alike.
    shifter.waitForWorker();
    const auto resumed = output[0].size();
    for (int block = 0; block < 1500; ++block)
        playBlock (true);
    const auto lateAfterResuming = shifter.getLateFrames();
    for (int block = 0; block < 500; ++block)
        playBlock (true);
    EXPECT_EQ (shifter.getLateFrames(), lateAfterResuming);

    const auto settled = resumed + (size_t) (0.5 * sampleRate);
    const auto measured = TestSignals::estimateFrequency (output[0], settled, output[0].size(), sampleRate);
    EXPECT_NEAR (TestSignals::centsBetween (measured, 220.0 * std::pow (2.0, -7.0 / 12.0)), 0.0, 3.0) << measured << " Hz";
    EXPECT_GT (loudest (output[0], output[0].size() - 4800, output[0].size()), 0.2f);
    EXPECT_EQ (firstDifference (output[0], output[1]), -1);
}

TEST (PitchShiftWorker, AStreamThatGaveOutAllItHeldSendsTheWorkerNothingWhilePaused)
{
    constexpr int blockSize = 128;
    const auto blocksFor = [] (double seconds) { return (int) (seconds * sampleRate) / blockSize; };

    BungeePitchShifter shifter;
    shifter.setPitch (PitchShiftStream::ratioForSemitones (3));
    shifter.prepare ({ sampleRate, blockSize, 2 });

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::int64 position = 0;
    const auto playBlock = [&]
    {
        TestSignals::fillSine (buffer, 220.0, sampleRate, 0.4f, position);
        shifter.process (buffer);
        shifter.waitForWorker();
        position += blockSize;
    };
    const auto idleFor = [&] (double seconds)
    {
        for (int b = 0; b < blocksFor (seconds); ++b)
        {
            shifter.idle (blockSize);
            shifter.waitForWorker();
            position += blockSize;
        }
    };

    // Never used yet, and after it gave out what it held: no calls at all.
    idleFor (0.2);
    EXPECT_EQ (shifter.getCallsRun(), 0);
    for (int b = 0; b < blocksFor (0.3); ++b)
        playBlock();

    idleFor (restSeconds);
    const auto callsAtRest = shifter.getCallsRun();
    idleFor (2.0);
    EXPECT_EQ (shifter.getCallsRun(), callsAtRest);

    // Used again, it plays at once, nothing late and in the set pitch.
    std::vector<float> output;
    for (int b = 0; b < blocksFor (0.5); ++b)
    {
        playBlock();
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    EXPECT_EQ (shifter.getLateFrames(), 0);
    EXPECT_EQ (shifter.getDroppedCalls(), 0);
    const auto measured = TestSignals::estimateFrequency (output, output.size() / 2, output.size(), sampleRate);
    EXPECT_NEAR (TestSignals::centsBetween (measured, 220.0 * std::pow (2.0, 3.0 / 12.0)), 0.0, 3.0) << measured << " Hz";
}
