#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

/** Records what the standalone program plays into a mono 16-bit WAV file at the
    device rate (the first channel of each block). The audio thread only copies
    samples into a FIFO that the "Recording Thread" drains to disk; starting and
    stopping happen on the message thread.

    A write to disk that fails (a full or read-only file system) stops the take
    at once: the file keeps, as a valid WAV file, everything written before, and
    getWriteFailure says why, for the user to be told. */
class AudioRecorder
{
public:
    AudioRecorder();
    ~AudioRecorder();

    /** The rate of the next take. A different rate while a take runs ends that
        take's file (so it keeps its true speed) and continues the take in a new
        file beside it, listed by getTakeFiles. */
    void setSampleRate (double newSampleRate);
    double getSampleRate() const;

    /** Starts a new take into the file, replacing it; any running take ends first.
        Without a sample rate (no audio device is running), or when the file
        cannot be written, nothing starts and the result says why. */
    juce::Result startRecording (const juce::File& file);

    /** Ends the running take: when it returns, the file is complete. */
    void stop();

    /** True while a take runs: false once its writing failed. */
    bool isRecording() const { return activeWriter.load() != nullptr && ! writeFailed.load(); }

    /** Whether writing the current or last take to disk failed, which stopped it. */
    bool hasWriteFailed() const { return writeFailed.load(); }

    /** Why the current or last take stopped on its own, the reason first
        ("No space left on device: the take stopped after 1.0 s ..."); empty
        when it did not. */
    juce::String getWriteFailure() const;

    /** Audio thread: hands the block's first channel to the running take. Never
        allocates, locks or waits: a block that finds the FIFO full (or the take
        being swapped) is dropped and counted; after a failed write to disk
        nothing more is taken. */
    void write (const float* const* channels, int numSamples);

    /** Blocks dropped since the current take started, so that the user can be told. */
    int getNumDroppedBlocks() const { return droppedBlocks.load(); }

    /** The files of the current or last take, in order: more than one only when
        the device rate changed during the take. */
    juce::Array<juce::File> getTakeFiles() const;

    /** Where the program keeps the take until the user saves it: a per-user
        folder, as the shared application-data folder is not writable by users. */
    static juce::File getTemporaryTakeFile();

    static constexpr int fifoSizeInSamples = 32768;

private:
    class TakeWriter;

    juce::Result openWriter (const juce::File& file, double rate);
    void closeWriter();
    void reportWriteFailure (const juce::String& reason, const juce::File& file, double secondsKept);
    static juce::File getContinuationFile (const juce::File& first, int part);

    double sampleRate = 0.0;
    juce::TimeSliceThread thread { "Recording Thread" };
    std::unique_ptr<TakeWriter> takeWriter;
    juce::SpinLock writerLock;
    std::atomic<TakeWriter*> activeWriter { nullptr };
    std::atomic<int> droppedBlocks { 0 };
    std::atomic<bool> writeFailed { false };
    double secondsInEarlierFiles = 0.0;

    // The failure's text: written by the recording thread, read by the message thread.
    juce::CriticalSection failureLock;
    juce::String writeFailure;

    // Guards the take's files and the owned writer between the message thread
    // and the thread that prepares the processor; never taken by the audio thread.
    juce::CriticalSection takeLock;
    juce::Array<juce::File> takeFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRecorder)
};
