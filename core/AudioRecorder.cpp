#include "AudioRecorder.h"

#include "XdgUserFolders.h"

AudioRecorder::AudioRecorder()
{
    thread.startThread();
}

AudioRecorder::~AudioRecorder()
{
    stop();
    thread.stopThread (2000);
}

juce::File AudioRecorder::getTemporaryTakeFile()
{
    return XdgUserFolders::applicationData()
        .getChildFile ("Vontra DSP")
        .getChildFile ("Kestrovan")
        .getChildFile ("TmpRec.wav");
}

double AudioRecorder::getSampleRate() const
{
    const juce::ScopedLock lock (takeLock);
    return sampleRate;
}

void AudioRecorder::setSampleRate (double newSampleRate)
{
    const juce::ScopedLock lock (takeLock);

    if (newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;

    if (threadedWriter == nullptr || takeFiles.isEmpty())
        return;

    // Samples at the new rate must not land in a file whose header says the old one.
    closeWriter();

    if (sampleRate > 0.0)
    {
        const auto next = getContinuationFile (takeFiles.getFirst(), takeFiles.size() + 1);
        if (openWriter (next, sampleRate).wasOk())
            takeFiles.add (next);
    }
}

juce::Result AudioRecorder::startRecording (const juce::File& file)
{
    stop();

    const juce::ScopedLock lock (takeLock);
    takeFiles.clearQuick();
    droppedBlocks = 0;

    // The rate comes from the running device: without one nothing would ever be written.
    if (sampleRate <= 0.0)
        return juce::Result::fail ("No audio device is running, so there is nothing to record. "
                                   "Choose an audio device in the settings.");

    const auto opened = openWriter (file, sampleRate);
    if (opened.wasOk())
        takeFiles.add (file);

    return opened;
}

void AudioRecorder::stop()
{
    const juce::ScopedLock lock (takeLock);
    closeWriter();
}

juce::Array<juce::File> AudioRecorder::getTakeFiles() const
{
    const juce::ScopedLock lock (takeLock);
    return takeFiles;
}

juce::Result AudioRecorder::openWriter (const juce::File& file, double rate)
{
    const auto cannotWrite = [&file] (const juce::String& reason)
    {
        return juce::Result::fail ("The take cannot be written to \"" + file.getFullPathName() + "\": " + reason);
    };

    file.getParentDirectory().createDirectory();

    // A folder in its place is the user's: never removed, and said so.
    if (file.isDirectory())
        return cannotWrite ("a folder of that name is in the way.");

    file.deleteFile();

    auto stream = std::make_unique<juce::FileOutputStream> (file, fileBufferSizeInBytes);
    if (! stream->openedOk())
        return cannotWrite (stream->getStatus().getErrorMessage());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 16, {}, 0));
    if (writer == nullptr)
        return cannotWrite ("no WAV writer for this rate.");

    stream.release(); // the writer owns the stream now

    threadedWriter = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (writer.release(), thread,
                                                                                fifoSizeInSamples);
    const juce::SpinLock::ScopedLockType lock (writerLock);
    activeWriter = threadedWriter.get();
    return juce::Result::ok();
}

void AudioRecorder::closeWriter()
{
    {
        const juce::SpinLock::ScopedLockType lock (writerLock);
        activeWriter = nullptr;
    }

    // Flushes the FIFO, finishes the header and closes the file.
    threadedWriter.reset();
}

void AudioRecorder::write (const float* const* channels, int numSamples)
{
    const juce::SpinLock::ScopedTryLockType lock (writerLock);

    if (! lock.isLocked())
    {
        ++droppedBlocks;
        return;
    }

    if (auto* writer = activeWriter.load())
        if (! writer->write (channels, numSamples))
            ++droppedBlocks;
}

juce::File AudioRecorder::getContinuationFile (const juce::File& first, int part)
{
    return first.getSiblingFile (first.getFileNameWithoutExtension() + "_" + juce::String (part)
                                 + first.getFileExtension());
}
