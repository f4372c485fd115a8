#include <gtest/gtest.h>

#include "InOutStage.h"
#include "Processor.h"
#include "StageTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"

#include <array>
#include <chrono>
#include <iostream>
#include <thread>

#include <malloc.h>

namespace
{
    constexpr double toneHz = 330.0;
    constexpr float toneAmplitude = 0.5f;

    /** Runs a sine through a prepared shifter in blocks and returns the whole
        output, the worker keeping up as in timely playback. */
    std::vector<float> shiftSine (BungeePitchShifter& shifter, double sampleRate, int blockSize, int totalSamples,
                                  int channels = 1)
    {
        std::vector<float> output;
        output.reserve ((size_t) totalSamples);
        juce::AudioBuffer<float> block (channels, blockSize);

        for (int start = 0; start < totalSamples; start += blockSize)
        {
            const auto n = juce::jmin (blockSize, totalSamples - start);
            block.setSize (channels, n, false, false, true);
            TestSignals::fillSine (block, toneHz, sampleRate, toneAmplitude, start);
            shifter.process (block);
            shifter.waitForWorker();
            output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
        }

        return output;
    }

    int firstSampleAbove (const std::vector<float>& signal, float level)
    {
        for (size_t i = 0; i < signal.size(); ++i)
            if (std::abs (signal[i]) > level)
                return (int) i;
        return -1;
    }

    /** The longest run of samples that are practically zero: a sine of this level has none. */
    int longestNearZeroRun (const std::vector<float>& signal, size_t begin, size_t end)
    {
        int longest = 0, run = 0;
        for (auto i = begin; i < end; ++i)
        {
            run = std::abs (signal[i]) < 5.0e-4f ? run + 1 : 0;
            longest = std::max (longest, run);
        }
        return longest;
    }

    /** The smallest RMS over consecutive windows, relative to the RMS of the whole stretch. */
    float smallestWindowRmsRatio (const std::vector<float>& signal, size_t begin, size_t end, size_t window)
    {
        auto rms = [&] (size_t from, size_t to)
        {
            double sum = 0.0;
            for (auto i = from; i < to; ++i)
                sum += (double) signal[i] * signal[i];
            return std::sqrt (sum / (double) (to - from));
        };

        const auto overall = rms (begin, end);
        double smallest = overall;
        for (auto from = begin; from + window <= end; from += window)
            smallest = std::min (smallest, rms (from, from + window));
        return (float) (smallest / overall);
    }
}

TEST (Transposer, RatioIsTwoToTheSemitonesOverTwelve)
{
    for (int semitones = -12; semitones <= 12; ++semitones)
        EXPECT_FLOAT_EQ (Transposer::ratioForSemitones (semitones), std::pow (2.0f, (float) semitones / 12.0f)) << semitones;

    EXPECT_FLOAT_EQ (Transposer::ratioForSemitones (12), 2.0f);
    EXPECT_FLOAT_EQ (Transposer::ratioForSemitones (-12), 0.5f);
}

TEST (Transposer, StageTruncatesTheTransposeTowardZero)
{
    StageParameterTree parameters;
    InOutStage stage (parameters.tree);
    stage.prepareStage ({ 48000.0, 256, 1 });

    // The raw value is written directly, as a host automating an integer parameter might leave it.
    struct Case { float raw; int semitones; };
    for (const auto& c : { Case { 3.9f, 3 }, Case { -3.9f, -3 }, Case { 0.7f, 0 }, Case { -0.7f, 0 },
                           Case { 12.0f, 12 }, Case { -12.0f, -12 }, Case { 5.0f, 5 } })
    {
        parameters.tree.getRawParameterValue (ParameterIds::inputTranspose)->store (c.raw);
        stage.updateParametersIfChanged();
        EXPECT_EQ (stage.getTransposeSemitones(), c.semitones) << c.raw;
        EXPECT_FLOAT_EQ (stage.getTransposer().pitchShifter.getPitch(), Transposer::ratioForSemitones (c.semitones)) << c.raw;
    }
}

TEST (Transposer, ShiftsASineByTheSemitonesWithinAFewCents)
{
    constexpr double sampleRate = 48000.0;

    for (int semitones : { 12, -12, 5, -5 })
    {
        BungeePitchShifter shifter;
        shifter.setPitch (Transposer::ratioForSemitones (semitones));
        shifter.prepare ({ sampleRate, 512, 1 });

        const auto output = shiftSine (shifter, sampleRate, 512, (int) sampleRate);
        const auto measured = TestSignals::estimateFrequency (output, output.size() / 2, output.size(), sampleRate);
        const auto expected = toneHz * std::pow (2.0, semitones / 12.0);

        EXPECT_NEAR (TestSignals::centsBetween (measured, expected), 0.0, 3.0) << semitones << " semitones: " << measured << " Hz";
    }
}

TEST (Transposer, KeepsTheLevelOfLowAndHighNotesForEveryShiftAlsoAfterARestart)
{
    // A shifter that cancels some partials makes a low string a few dB quieter
    // after one shift than after another, and its restart must not depend on
    // what it played before.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;
    const auto rms = [] (const std::vector<float>& signal)
    {
        double sum = 0.0;
        for (auto i = signal.size() / 2; i < signal.size(); ++i)
            sum += (double) signal[i] * signal[i];
        return 10.0 * std::log10 (sum / (double) (signal.size() - signal.size() / 2));
    };

    for (int semitones : { -12, -7, -5, -1, 2, 4, 5, 6, 9, 12 })
    {
        BungeePitchShifter shifter;
        shifter.setPitch (Transposer::ratioForSemitones (semitones));
        shifter.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
        const auto length = shifter.getDelaySamples() + (int) (0.25 * sampleRate);

        // A low note, a high one, the low one again: each after a restart.
        for (double toneFrequency : { 110.0, 1000.0, 110.0 })
        {
            std::vector<float> output;
            juce::AudioBuffer<float> block (1, blockSize);
            for (int start = 0; start < length; start += blockSize)
            {
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (0, i, toneAmplitude * (float) std::sin (juce::MathConstants<double>::twoPi * toneFrequency
                                                                             * (start + i) / sampleRate));
                shifter.process (block);
                shifter.waitForWorker();
                output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
            }

            const auto inputRms = 20.0 * std::log10 (toneAmplitude / std::sqrt (2.0));
            EXPECT_NEAR (rms (output), inputRms, 1.0) << toneFrequency << " Hz, " << semitones << " st";
            shifter.restart();
        }
    }
}

TEST (Transposer, StartsSilentThenRunsWithoutGapsAtEveryRateAndBlockSize)
{
    struct Case { double sampleRate; int blockSize; int semitones; };
    std::vector<Case> cases;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 1, 7, 64, 100, 512, 1000, 4096 })
            for (int semitones : { 12, -12, 5, -5, 1 })
                cases.push_back ({ rate, block, semitones });

    for (const auto& c : cases)
    {
        BungeePitchShifter shifter;
        shifter.setPitch (Transposer::ratioForSemitones (c.semitones));
        shifter.prepare ({ c.sampleRate, (juce::uint32) c.blockSize, 1 });

        const auto delay = shifter.getDelaySamples();
        const auto total = delay + (int) (0.25 * c.sampleRate) + c.blockSize;
        const auto output = shiftSine (shifter, c.sampleRate, c.blockSize, total);
        const auto label = ::testing::Message() << c.sampleRate << " Hz, block " << c.blockSize << ", " << c.semitones << " st";

        // Silence until the stream's delay, then the tone.
        const auto onset = firstSampleAbove (output, 0.01f);
        ASSERT_GE (onset, 0) << label;
        EXPECT_GE (onset, delay - (int) (0.01 * c.sampleRate)) << label;
        EXPECT_LE (onset, delay + (int) (0.01 * c.sampleRate)) << label;

        // After a short fade-in: no run of zeros and no 10 ms stretch (more than a period) that dips.
        const auto settled = (size_t) (onset + (int) (0.03 * c.sampleRate));
        const auto window = (size_t) (0.01 * c.sampleRate);
        EXPECT_LT (longestNearZeroRun (output, settled, output.size()), 3) << label;
        EXPECT_GT (smallestWindowRmsRatio (output, settled, output.size(), window), 0.8f) << label;
    }
}

TEST (Transposer, SilenceInGivesSilenceOut)
{
    StageParameterTree parameters;
    parameters.set (ParameterIds::inputTranspose, 7.0f);
    parameters.set (ParameterIds::inputGain, 0.0f);
    InOutStage stage (parameters.tree);
    stage.prepareStage ({ 48000.0, 256, 2 });

    juce::AudioBuffer<float> buffer (2, 256);
    for (int block = 0; block < 100; ++block)
    {
        buffer.clear();
        stage.runTransposerIfActive (buffer);
        EXPECT_LT (buffer.getMagnitude (0, 256), 1.0e-6f) << "block " << block;
    }
}

TEST (Transposer, LeavingZeroRestartsTheStreamInsteadOfReplayingOldAudio)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    StageParameterTree parameters;
    parameters.set (ParameterIds::inputTranspose, 12.0f);
    InOutStage stage (parameters.tree);
    stage.prepareStage ({ sampleRate, blockSize, 1 });

    juce::AudioBuffer<float> buffer (1, blockSize);

    // A loud tone fills the shifter's queue; then the transpose goes to 0 mid-note.
    for (int block = 0; block < 20; ++block)
    {
        TestSignals::fillSine (buffer, toneHz, sampleRate, toneAmplitude, block * blockSize);
        stage.updateParametersIfChanged();
        stage.runTransposerIfActive (buffer);
        stage.getTransposer().pitchShifter.waitForWorker();
    }
    ASSERT_GT (buffer.getMagnitude (0, blockSize), 0.1f);

    parameters.set (ParameterIds::inputTranspose, 0.0f);
    stage.updateParametersIfChanged();
    ASSERT_EQ (stage.getTransposeSemitones(), 0);

    // Back on while the player is silent: nothing of the old tone may come out.
    parameters.set (ParameterIds::inputTranspose, -5.0f);
    for (int block = 0; block < 40; ++block)
    {
        buffer.clear();
        stage.updateParametersIfChanged();
        stage.runTransposerIfActive (buffer);
        stage.getTransposer().pitchShifter.waitForWorker();
        EXPECT_LT (buffer.getMagnitude (0, blockSize), 1.0e-4f) << "block " << block;
    }
}

TEST (Transposer, ProcessingAndPitchChangesAllocateNothing)
{
    StageParameterTree parameters;
    parameters.set (ParameterIds::inputTranspose, 12.0f);
    InOutStage stage (parameters.tree);
    stage.prepareStage ({ 44100.0, 1024, 2 });

    // Sized through setSize, which reserves what its later calls need (the
    // constructor reserves a few bytes less).
    juce::AudioBuffer<float> buffer;
    buffer.setSize (2, 1024);
    AllocationCounter::Scope allocations;

    const float transposes[] = { 12.0f, -12.0f, 0.0f, 5.0f, 5.0f, -1.0f };
    int block = 0;
    for (auto transpose : transposes)
    {
        parameters.tree.getRawParameterValue (ParameterIds::inputTranspose)->store (transpose);
        for (int i = 0; i < 10; ++i, ++block)
        {
            buffer.setSize (block % 3 == 0 ? 1 : 2, 1024 - (block % 5) * 200, false, false, true);
            TestSignals::fillSine (buffer, toneHz, 44100.0, toneAmplitude, block * 1024);
            stage.updateParametersIfChanged();
            stage.runTransposerIfActive (buffer);
        }
    }

    EXPECT_EQ (allocations.allocationsSince(), 0u);
}

TEST (Transposer, DelayMatchesTheOnsetOfAToneBurst)
{
    // Prints the delay for the record; checks that the announced delay is where the tone appears.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int semitones : { 12, 5, 1, -1, -5, -12 })
        {
            BungeePitchShifter shifter;
            shifter.setPitch (Transposer::ratioForSemitones (semitones));
            shifter.prepare ({ rate, 128, 1 });

            const auto output = shiftSine (shifter, rate, 128, shifter.getDelaySamples() + (int) (0.1 * rate));
            const auto halfLevel = firstSampleAbove (output, toneAmplitude * 0.5f);
            std::cout << rate << " Hz " << semitones << " st: delay " << shifter.getDelaySamples() << " samples ("
                      << 1000.0 * shifter.getDelaySamples() / rate << " ms), half level at " << halfLevel << "\n";
            EXPECT_NEAR (halfLevel, shifter.getDelaySamples(), 0.01 * rate);
        }
    }
}

TEST (Transposer, PitchChangeCarriesOnWithoutRestartingTheStream)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    BungeePitchShifter shifter;
    shifter.setPitch (2.0f);
    shifter.prepare ({ sampleRate, blockSize, 1 });

    auto output = shiftSine (shifter, sampleRate, blockSize, (int) (0.5 * sampleRate));
    const auto switchPoint = output.size();
    shifter.setPitch (0.5f);

    std::vector<float> after;
    juce::AudioBuffer<float> block (1, blockSize);
    for (int start = (int) switchPoint; start < (int) (1.5 * sampleRate); start += blockSize)
    {
        TestSignals::fillSine (block, toneHz, sampleRate, toneAmplitude, start);
        shifter.process (block);
        shifter.waitForWorker();
        after.insert (after.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
    }

    // No silence the length of a new stream's start, and the new pitch after the change.
    EXPECT_LT (longestNearZeroRun (after, 0, after.size()), (int) (0.006 * sampleRate));
    const auto measured = TestSignals::estimateFrequency (after, after.size() / 2, after.size(), sampleRate);
    EXPECT_NEAR (TestSignals::centsBetween (measured, toneHz * 0.5), 0.0, 3.0);
}

namespace
{
    double heapBytesInUse()
    {
        const auto info = mallinfo2();
        return (double) info.uordblks + (double) info.hblkhd;
    }
}

TEST (Transposer, OffAtPreparationItsEngineIsBuiltInTheBackgroundWhenSwitchedOnWithoutAllocating)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;

    for (const auto semitones : { 5, -7 })
    {
        SCOPED_TRACE (semitones);
        Processor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (processor.setBusesLayout (layout));
        for (const auto* id : { "stomp-on", "cab-on" })
            processor.parameters.getParameter (id)->setValueNotifyingHost (0.0f);

        // The preparation leaves the pitch engine (megabytes, tens of milliseconds) unbuilt.
        const auto heapBefore = heapBytesInUse();
        processor.prepareToPlay (sampleRate, blockSize);
        EXPECT_FALSE (processor.inOutStage.getTransposer().pitchShifter.isEngineReady());
        EXPECT_LT (heapBytesInUse() - heapBefore, 3.0e6);

        processor.parameters.getRawParameterValue ("input-transpose")->store ((float) semitones);

        // Played in real time: silence until the engine is ready, then the shifted tone.
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> output;
        std::size_t allocations = 0;
        int readyAtBlock = -1;
        const auto blocksPerSecond = (int) (sampleRate / blockSize);

        for (int index = 0; index < 10 * blocksPerSecond && (readyAtBlock < 0 || index < readyAtBlock + blocksPerSecond); ++index)
        {
            block.clear();
            TestSignals::fillSine (block, 220.0, sampleRate, 0.3f, index * blockSize);
            block.clear (1, 0, blockSize);
            {
                AllocationCounter::Scope scope;
                processor.processBlock (block, midi);
                allocations += scope.allocationsSince();
            }
            processor.inOutStage.getTransposer().pitchShifter.waitForWorker();
            output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);

            if (readyAtBlock < 0 && processor.inOutStage.getTransposer().pitchShifter.isEngineReady())
                readyAtBlock = index;
            else if (readyAtBlock < 0)
                std::this_thread::sleep_for (std::chrono::microseconds (2667));
        }

        EXPECT_EQ (allocations, 0u);
        ASSERT_GE (readyAtBlock, 0) << "the engine was not built within 10 s";
        auto loudestBeforeReady = 0.0f;
        for (int i = 0; i < readyAtBlock * blockSize; ++i)
            loudestBeforeReady = juce::jmax (loudestBeforeReady, std::abs (output[(size_t) i]));
        EXPECT_LT (loudestBeforeReady, 1.0e-6f);

        const auto expected = 220.0 * std::pow (2.0, semitones / 12.0);
        const auto measured = zeroCrossingFrequency (output, output.size() / 2 + output.size() / 4, output.size(), sampleRate);
        EXPECT_NEAR (1200.0 * std::log2 (measured / expected), 0.0, 5.0);
    }
}

namespace
{
    /** How a channel of the shifter pauses: the transposer switched off (the
        shifter sits out blocks, then restarts), or the channel left out of the
        blocks (a stereo input switched to mono and back). */
    enum class Pause { transposerOff, channelLeftOut };

    struct PauseCase
    {
        Pause pause;
        int pauseBlocks;
        int semitonesBefore;
        int semitonesAfter;
    };

    constexpr double pauseRate = 48000.0;
    constexpr int pauseBlockSize = 128;
    constexpr int secondInBlocks = (int) pauseRate / pauseBlockSize;

    /** Plays stereo blocks through a shifter, silent or a tone, collecting both channels. */
    struct StereoRun
    {
        BungeePitchShifter& shifter;
        std::vector<float> output[2] {};
        juce::int64 position = 0;
        juce::AudioBuffer<float> stereo { 2, pauseBlockSize };

        void play (int numBlocks, bool tone)
        {
            for (int block = 0; block < numBlocks; ++block, position += pauseBlockSize)
            {
                stereo.clear();
                if (tone)
                    TestSignals::fillSine (stereo, toneHz, pauseRate, toneAmplitude, position);
                shifter.process (stereo);
                shifter.waitForWorker();
                for (int c = 0; c < 2; ++c)
                    output[c].insert (output[c].end(), stereo.getReadPointer (c), stereo.getReadPointer (c) + pauseBlockSize);
            }
        }

        void clear() { output[0].clear(); output[1].clear(); }
    };

    int onsetOf (const std::vector<float>& signal, size_t from)
    {
        for (auto i = from; i < signal.size(); ++i)
            if (std::abs (signal[i]) > 0.01f)
                return (int) (i - from);
        return -1;
    }

    /** Where a note played after a second of silence starts in a fresh stream at this shift. */
    int freshOnset (int semitones)
    {
        BungeePitchShifter shifter;
        shifter.setPitch (Transposer::ratioForSemitones (semitones));
        shifter.prepare ({ pauseRate, (juce::uint32) pauseBlockSize, 2 });
        StereoRun run { shifter };
        run.play (secondInBlocks, false);
        const auto noteStart = run.output[0].size();
        run.play (secondInBlocks, true);
        return onsetOf (run.output[0], noteStart);
    }

    /** The RMS of a - b relative to that of a: small only when the two run in step. */
    double differenceRatio (const std::vector<float>& a, const std::vector<float>& b, size_t begin, size_t end)
    {
        double difference = 0.0, level = 0.0;
        for (auto i = begin; i < end; ++i)
        {
            difference += (double) (a[i] - b[i]) * (a[i] - b[i]);
            level += (double) a[i] * a[i];
        }
        return std::sqrt (difference / level);
    }
}

TEST (Transposer, PausedAndPlayingAgainItReplaysNothingAndKeepsItsDelayOnBothChannels)
{
    // A pause no longer restarts the pitch engine: a stopped channel is given
    // silence until it holds nothing of what it played, and then carries on.
    std::vector<PauseCase> cases;
    for (auto pause : { Pause::transposerOff, Pause::channelLeftOut })
        for (int pauseBlocks : { 2, secondInBlocks })
            for (auto shifts : { std::pair<int, int> { 12, -12 }, { -12, 7 }, { 5, 5 } })
                cases.push_back ({ pause, pauseBlocks, shifts.first, shifts.second });

    for (const auto& c : cases)
    {
        const auto label = ::testing::Message() << (c.pause == Pause::transposerOff ? "transposer off" : "channel left out")
                                                << " for " << c.pauseBlocks << " blocks, " << c.semitonesBefore << " st then "
                                                << c.semitonesAfter << " st";
        BungeePitchShifter shifter;
        shifter.setPitch (Transposer::ratioForSemitones (c.semitonesBefore));
        shifter.prepare ({ pauseRate, (juce::uint32) pauseBlockSize, 2 });
        StereoRun run { shifter };

        // A loud tone fills the engines and queues; then the pause, and the new shift.
        run.play (secondInBlocks, true);
        juce::AudioBuffer<float> mono (1, pauseBlockSize);
        for (int block = 0; block < c.pauseBlocks; ++block, run.position += pauseBlockSize)
        {
            if (c.pause == Pause::transposerOff)
            {
                shifter.idle (pauseBlockSize);
                shifter.waitForWorker();
                continue;
            }

            TestSignals::fillSine (mono, toneHz, pauseRate, toneAmplitude, run.position);
            shifter.process (mono);
            shifter.waitForWorker();
        }
        shifter.setPitch (Transposer::ratioForSemitones (c.semitonesAfter));
        if (c.pause == Pause::transposerOff)
            shifter.restart();

        // Played again while the player is silent: nothing of the old tone on
        // either channel (a channel that played on ends its note first).
        run.clear();
        run.play (secondInBlocks, false);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto playedOn = c.pause == Pause::channelLeftOut && ch == 0;
            auto loudest = 0.0f;
            for (auto i = playedOn ? (size_t) (0.25 * pauseRate) : 0; i < run.output[ch].size(); ++i)
                loudest = std::max (loudest, std::abs (run.output[ch][i]));
            EXPECT_LT (loudest, 1.0e-4f) << label << ", channel " << ch;
        }

        // Then a note: where a fresh stream at the new shift has it, and the channels in step.
        const auto noteStart = run.output[0].size();
        run.play (secondInBlocks, true);
        const auto expectedOnset = freshOnset (c.semitonesAfter);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (onsetOf (run.output[ch], noteStart), expectedOnset, 0.005 * pauseRate) << label << ", channel " << ch;

        // Channels that paused together play in step. One that rested while
        // the other played on starts a fresh stream, whose timing differs from
        // the other's by a fraction of an analysis step, as it always did.
        if (c.pause == Pause::transposerOff)
        {
            const auto settled = noteStart + (size_t) (0.5 * pauseRate);
            EXPECT_LT (differenceRatio (run.output[0], run.output[1], settled, settled + 4800), 0.15) << label;
        }
    }
}
