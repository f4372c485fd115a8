#include <gtest/gtest.h>

#include "AudioRecorder.h"
#include "support/AllocationCounter.h"
#include "support/ScopedTmpfs.h"
#include "support/TemporaryHome.h"
#include "support/TestWav.h"

#include <cmath>

namespace
{
    constexpr float sixteenBitStep = 1.0f / 32768.0f;

    /** A stereo block with a different, recognisable signal on each channel. */
    juce::AudioBuffer<float> stereoBlock (int numSamples, int firstSample)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = (float) (firstSample + i);
            buffer.setSample (0, i, 0.8f * std::sin (0.01f * t));
            buffer.setSample (1, i, -0.9f);
        }
        return buffer;
    }

    /** Records blocks as the audio thread does and returns what it handed over (channel 0). */
    std::vector<float> recordBlocks (AudioRecorder& recorder, int numBlocks, int blockSize, int firstSample = 0)
    {
        std::vector<float> sent;
        for (int b = 0; b < numBlocks; ++b)
        {
            const auto block = stereoBlock (blockSize, firstSample + b * blockSize);
            recorder.write (block.getArrayOfReadPointers(), blockSize);
            for (int i = 0; i < blockSize; ++i)
                sent.push_back (block.getSample (0, i));
        }
        return sent;
    }

    void expectFileHolds (const juce::File& file, const std::vector<float>& expected, double rate)
    {
        const auto contents = TestWav::read (file);
        ASSERT_TRUE (contents.readOk) << file.getFullPathName();
        EXPECT_EQ (contents.audio.getNumChannels(), 1);
        EXPECT_EQ (contents.bitsPerSample, 16);
        EXPECT_EQ (contents.sampleRate, rate);
        ASSERT_EQ (contents.audio.getNumSamples(), (int) expected.size());

        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR (contents.audio.getSample (0, (int) i), expected[i], sixteenBitStep) << "sample " << i;
    }
}

TEST (AudioRecorder, WithoutASampleRateNothingStarts)
{
    TemporaryHome home;
    const auto file = home.getHome().getChildFile ("take.wav");
    AudioRecorder recorder;
    recorder.startRecording (file);
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (recorder.getTakeFiles().isEmpty());

    recorder.stop(); // stopping while idle does nothing
    EXPECT_FALSE (recorder.isRecording());
}

TEST (AudioRecorder, ATakeIsTheFirstChannelInMono16BitAtTheDeviceRate)
{
    TemporaryHome home;
    const auto file = home.getHome().getChildFile ("take.wav");

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        AudioRecorder recorder;
        recorder.setSampleRate (rate);
        recorder.startRecording (file);
        ASSERT_TRUE (recorder.isRecording());

        const auto sent = recordBlocks (recorder, 20, 480);
        recorder.stop();
        EXPECT_FALSE (recorder.isRecording());
        EXPECT_EQ (recorder.getNumDroppedBlocks(), 0);
        expectFileHolds (file, sent, rate);
    }
}

TEST (AudioRecorder, StartingAgainFinishesTheFirstFileAndReplacesExistingOnes)
{
    TemporaryHome home;
    const auto first = home.getHome().getChildFile ("first.wav");
    const auto second = home.getHome().getChildFile ("second.wav");
    second.replaceWithText ("an older file in the way");

    AudioRecorder recorder;
    recorder.setSampleRate (48000.0);
    recorder.startRecording (first);
    const auto sentFirst = recordBlocks (recorder, 8, 256);

    recorder.startRecording (second);
    ASSERT_TRUE (recorder.isRecording());
    // The first file is already complete while the second take runs.
    expectFileHolds (first, sentFirst, 48000.0);

    const auto sentSecond = recordBlocks (recorder, 3, 256, 5000);
    recorder.stop();
    expectFileHolds (second, sentSecond, 48000.0);
    EXPECT_EQ (recorder.getTakeFiles(), juce::Array<juce::File> { second });
}

TEST (AudioRecorder, ABlockThatDoesNotFitIsDroppedAndCounted)
{
    TemporaryHome home;
    const auto file = home.getHome().getChildFile ("take.wav");
    AudioRecorder recorder;
    recorder.setSampleRate (44100.0);
    recorder.startRecording (file);

    const auto sent = recordBlocks (recorder, 2, 512);
    recordBlocks (recorder, 1, AudioRecorder::fifoSizeInSamples + 1, 9999);
    EXPECT_EQ (recorder.getNumDroppedBlocks(), 1);
    recorder.stop();
    expectFileHolds (file, sent, 44100.0);

    recorder.startRecording (file);
    EXPECT_EQ (recorder.getNumDroppedBlocks(), 0);
}

TEST (AudioRecorder, ARateChangeDuringATakeContinuesInANewFileAtTheNewRate)
{
    TemporaryHome home;
    const auto file = home.getHome().getChildFile ("TmpRec.wav");
    AudioRecorder recorder;
    recorder.setSampleRate (44100.0);
    recorder.startRecording (file);
    const auto sentBefore = recordBlocks (recorder, 4, 441);

    recorder.setSampleRate (44100.0); // the same rate again changes nothing
    EXPECT_EQ (recorder.getTakeFiles().size(), 1);

    recorder.setSampleRate (48000.0);
    ASSERT_TRUE (recorder.isRecording());
    const auto sentAfter = recordBlocks (recorder, 5, 480, 3000);
    recorder.stop();

    const auto files = recorder.getTakeFiles();
    ASSERT_EQ (files.size(), 2);
    EXPECT_EQ (files[0], file);
    EXPECT_EQ (files[1].getFileName(), "TmpRec_2.wav");
    expectFileHolds (files[0], sentBefore, 44100.0);
    expectFileHolds (files[1], sentAfter, 48000.0);
}

TEST (AudioRecorder, TheTemporaryTakeLivesInTheUsersOwnSettingsFolder)
{
    TemporaryHome home;
    const auto file = AudioRecorder::getTemporaryTakeFile();
    EXPECT_EQ (file, home.getConfig().getChildFile ("Vontra DSP/Kestrovan/TmpRec.wav"));

    // The folder is made when the first take starts.
    AudioRecorder recorder;
    recorder.setSampleRate (44100.0);
    recorder.startRecording (file);
    EXPECT_TRUE (recorder.isRecording());
    recorder.stop();
    EXPECT_TRUE (file.existsAsFile());
}

TEST (AudioRecorder, AFileThatCannotBeOpenedLeavesTheRecorderIdle)
{
    TemporaryHome home;
    const auto blocker = home.getHome().getChildFile ("not-a-folder");
    blocker.replaceWithText ("a file where a folder should be");

    AudioRecorder recorder;
    recorder.setSampleRate (44100.0);
    recorder.startRecording (blocker.getChildFile ("take.wav"));
    EXPECT_FALSE (recorder.isRecording());
    recordBlocks (recorder, 2, 64); // writing while idle is harmless
}

TEST (AudioRecorder, WritingAllocatesNothing)
{
    TemporaryHome home;
    AudioRecorder recorder;
    recorder.setSampleRate (44100.0);
    recorder.startRecording (home.getHome().getChildFile ("take.wav"));
    const auto block = stereoBlock (256, 0);

    AllocationCounter::Scope allocations;
    for (int i = 0; i < 50; ++i)
        recorder.write (block.getArrayOfReadPointers(), 256);
    EXPECT_EQ (allocations.allocationsSince(), 0u);
}

namespace
{
    /** Hands blocks to the recorder as the audio thread does, but gives the
        recording thread time whenever the FIFO is full, so that no block is
        lost, until a write fails or the blocks are all sent. Returns what the
        recorder took (channel 0). */
    /** The size of a take without samples. */
    juce::int64 headerBytes (const TemporaryHome& home)
    {
        const auto empty = home.getHome().getChildFile ("empty take.wav");
        AudioRecorder recorder;
        recorder.setSampleRate (48000.0);
        recorder.startRecording (empty);
        recorder.stop();
        return empty.getSize();
    }

    std::vector<float> recordUntilAWriteFails (AudioRecorder& recorder, int numBlocks, int blockSize)
    {
        std::vector<float> taken;
        for (int b = 0; b < numBlocks && ! recorder.hasWriteFailed();)
        {
            const auto block = stereoBlock (blockSize, b * blockSize);
            const auto droppedBefore = recorder.getNumDroppedBlocks();
            recorder.write (block.getArrayOfReadPointers(), blockSize);

            if (recorder.getNumDroppedBlocks() != droppedBefore)
            {
                juce::Thread::yield(); // the FIFO is full: the same block again once the disk took some
                continue;
            }

            if (! recorder.hasWriteFailed())
                for (int i = 0; i < blockSize; ++i)
                    taken.push_back (block.getSample (0, i));
            ++b;
        }
        return taken;
    }
}

TEST (AudioRecorder, AWriteThatFailsStopsTheTakeAtOnceKeepsWhatWasWrittenAndSaysWhy)
{
    TemporaryHome home;
    const auto folder = home.getHome().getChildFile ("small disk");
    ScopedTmpfs disk (folder, "128k");
    KESTROVAN_MOUNT_OR_SKIP (disk);
    const auto file = folder.getChildFile ("TmpRec.wav");

    AudioRecorder recorder;
    recorder.setSampleRate (48000.0);
    ASSERT_TRUE (recorder.startRecording (file).wasOk());

    // Five seconds at 48 kHz (480 KB) do not fit on the 128 KB file system.
    const auto taken = recordUntilAWriteFails (recorder, 500, 480);

    ASSERT_TRUE (recorder.hasWriteFailed()) << "the take went on with " << taken.size() << " samples";
    EXPECT_FALSE (recorder.isRecording());

    // Nothing more is taken once it stopped, and nothing counts as dropped.
    const auto dropped = recorder.getNumDroppedBlocks();
    recordBlocks (recorder, 4, 480);
    EXPECT_EQ (recorder.getNumDroppedBlocks(), dropped);

    recorder.stop();

    // A whole WAV file of the samples written before the failure, in order.
    const auto contents = TestWav::read (file);
    ASSERT_TRUE (contents.readOk);
    const auto kept = contents.audio.getNumSamples();
    EXPECT_GT (kept, 48000 / 2);
    EXPECT_LE (kept, (int) taken.size());
    EXPECT_EQ (file.getSize(), headerBytes (home) + 2 * (juce::int64) kept) << "nothing after the last whole block";
    for (int i = 0; i < kept; ++i)
        ASSERT_NEAR (contents.audio.getSample (0, i), taken[(size_t) i], sixteenBitStep) << "sample " << i;

    // The reason first, then how much was kept and where.
    const auto failure = recorder.getWriteFailure();
    EXPECT_TRUE (failure.startsWith ("No space left on device: ")) << failure;
    EXPECT_TRUE (failure.contains ("after " + juce::String ((double) kept / 48000.0, 1) + " s")) << failure;
    EXPECT_TRUE (failure.contains ("TmpRec.wav")) << failure;

    // The next take starts afresh.
    file.deleteFile();
    ASSERT_TRUE (recorder.startRecording (file).wasOk());
    EXPECT_FALSE (recorder.hasWriteFailed());
    EXPECT_TRUE (recorder.getWriteFailure().isEmpty());
    EXPECT_TRUE (recorder.isRecording());
}

TEST (AudioRecorder, ATakeThatCannotStartSaysWhyFirst)
{
    TemporaryHome home;
    const auto readOnly = home.getHome().getChildFile ("read-only");
    ScopedTmpfs disk (readOnly, "64k", ScopedTmpfs::Access::readOnly);
    KESTROVAN_MOUNT_OR_SKIP (disk);

    AudioRecorder recorder;
    recorder.setSampleRate (48000.0);
    const auto started = recorder.startRecording (readOnly.getChildFile ("TmpRec.wav"));
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_TRUE (started.getErrorMessage().startsWith ("Read-only file system: ")) << started.getErrorMessage();
}
