#include "AudioRecorder.h"

#include "FailureMessage.h"
#include "XdgUserFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
    /** The take's file, written straight through to the system so that every
        failed write is seen with its reason (JUCE's file stream buffers, and a
        write the system takes only in part leaves no reason behind). A failed
        write at the end of the file is cut off again, so that the file ends
        with the last block written whole. */
    class TakeFileStream : public juce::OutputStream
    {
    public:
        explicit TakeFileStream (const juce::File& file)
            : descriptor (::open (file.getFullPathName().toRawUTF8(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644))
        {
            if (descriptor < 0)
                failureReason = FailureMessage::systemReason (errno);
        }

        ~TakeFileStream() override
        {
            if (descriptor >= 0)
                ::close (descriptor);
        }

        bool isOpen() const noexcept { return descriptor >= 0; }
        bool hasFailed() const noexcept { return failureReason.isNotEmpty(); }
        juce::String getFailureReason() const { return failureReason; }

        void flush() override {}

        juce::int64 getPosition() override { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
                return false;

            position = newPosition;
            return true;
        }

        bool write (const void* data, size_t numBytes) override
        {
            const auto start = position;
            const auto endBefore = end;
            const auto* bytes = static_cast<const char*> (data);

            while (numBytes > 0)
            {
                const auto count = ::write (descriptor, bytes, numBytes);
                if (count < 0 && errno == EINTR)
                    continue;

                if (count <= 0)
                {
                    if (failureReason.isEmpty())
                        failureReason = count < 0 ? FailureMessage::systemReason (errno) : juce::String ("Nothing was written");

                    // What a failed write added at the end goes again; a failed
                    // rewrite of the header leaves the rest as it is.
                    if (start >= endBefore && ::ftruncate (descriptor, (off_t) start) == 0)
                        end = start;

                    setPosition (start);
                    return false;
                }

                bytes += count;
                numBytes -= (size_t) count;
                position += count;
                end = juce::jmax (end, position);
            }

            return true;
        }

    private:
        int descriptor = -1;
        juce::int64 position = 0, end = 0;
        juce::String failureReason;
    };
}

//==============================================================================
/** One file of a take: the audio thread fills a FIFO, the recording thread
    empties it into the WAV writer and stops the take at the first failed write. */
class AudioRecorder::TakeWriter : private juce::TimeSliceClient
{
public:
    TakeWriter (AudioRecorder& recorderToTell, const juce::File& takeFile, double rate, double secondsBefore,
                std::unique_ptr<juce::AudioFormatWriter> wavWriter, TakeFileStream& itsStream,
                juce::TimeSliceThread& recordingThread)
        : recorder (recorderToTell), file (takeFile), sampleRate (rate), secondsInEarlierFiles (secondsBefore),
          writer (std::move (wavWriter)), stream (itsStream), thread (recordingThread)
    {
        thread.addTimeSliceClient (this);
    }

    ~TakeWriter() override
    {
        finish();
    }

    /** Writes what is left in the FIFO and closes the file. */
    void finish()
    {
        if (writer == nullptr)
            return;

        thread.removeTimeSliceClient (this);
        writePending();

        // Rewrites the header for what was written, in place: this works on a full disk too.
        writer.reset();
    }

    /** Audio thread. */
    bool push (const float* samples, int numSamples) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (numSamples, start1, size1, start2, size2);

        if (size1 + size2 < numSamples)
            return false;

        if (size1 > 0)
            fifoBuffer.copyFrom (0, start1, samples, size1);
        if (size2 > 0)
            fifoBuffer.copyFrom (0, start2, samples + size1, size2);

        fifo.finishedWrite (size1 + size2);
        return true;
    }

    double getSecondsWritten() const noexcept { return (double) samplesWritten / sampleRate; }

private:
    static constexpr int pollIntervalMs = 10;
    static constexpr int samplesPerWrite = 2048;

    int useTimeSlice() override
    {
        writePending();
        return pollIntervalMs;
    }

    void writePending()
    {
        if (failed)
            return;

        int start1, size1, start2, size2;
        fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);
        const bool written = writeSpan (start1, size1) && writeSpan (start2, size2);
        fifo.finishedRead (size1 + size2);

        if (! written)
        {
            failed = true;
            const auto reason = stream.hasFailed() ? stream.getFailureReason() : juce::String ("The file could not be written");
            recorder.reportWriteFailure (reason, file, secondsInEarlierFiles + getSecondsWritten());
        }
    }

    bool writeSpan (int start, int numSamples)
    {
        // In pieces, so that the samples counted are exactly those in the file.
        for (int done = 0; done < numSamples;)
        {
            const auto count = juce::jmin (samplesPerWrite, numSamples - done);
            if (! writer->writeFromAudioSampleBuffer (fifoBuffer, start + done, count))
                return false;

            samplesWritten += count;
            done += count;
        }

        return true;
    }

    AudioRecorder& recorder;
    const juce::File file;
    const double sampleRate, secondsInEarlierFiles;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    TakeFileStream& stream;
    juce::TimeSliceThread& thread;

    juce::AbstractFifo fifo { AudioRecorder::fifoSizeInSamples };
    juce::AudioBuffer<float> fifoBuffer { 1, AudioRecorder::fifoSizeInSamples };
    juce::int64 samplesWritten = 0;
    bool failed = false;
};

//==============================================================================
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

    if (takeWriter == nullptr || takeFiles.isEmpty())
        return;

    // Samples at the new rate must not land in a file whose header says the old one.
    closeWriter();

    if (sampleRate > 0.0 && ! writeFailed)
    {
        const auto next = getContinuationFile (takeFiles.getFirst(), takeFiles.size() + 1);
        const auto opened = openWriter (next, sampleRate);

        if (opened.wasOk())
        {
            takeFiles.add (next);
        }
        else
        {
            const juce::ScopedLock failureScope (failureLock);
            writeFailure = opened.getErrorMessage();
            writeFailed = true;
        }
    }
}

juce::Result AudioRecorder::startRecording (const juce::File& file)
{
    stop();

    const juce::ScopedLock lock (takeLock);
    takeFiles.clearQuick();
    droppedBlocks = 0;
    secondsInEarlierFiles = 0.0;
    {
        const juce::ScopedLock failureScope (failureLock);
        writeFailure.clear();
        writeFailed = false;
    }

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

juce::String AudioRecorder::getWriteFailure() const
{
    const juce::ScopedLock lock (failureLock);
    return writeFailure;
}

void AudioRecorder::reportWriteFailure (const juce::String& reason, const juce::File& file, double secondsKept)
{
    const juce::ScopedLock lock (failureLock);

    if (writeFailure.isEmpty())
        writeFailure = FailureMessage::make (reason, "the take stopped after " + juce::String (secondsKept, 1) + " s, writing",
                                             file);
    writeFailed = true;
}

juce::Result AudioRecorder::openWriter (const juce::File& file, double rate)
{
    const auto cannotWrite = [&file] (const juce::String& reason)
    {
        return juce::Result::fail (FailureMessage::make (reason, "the take cannot be written to", file));
    };

    if (const auto made = file.getParentDirectory().createDirectory(); made.failed())
        return cannotWrite (made.getErrorMessage());

    // A folder in its place is the user's: never removed, and said so.
    if (file.isDirectory())
        return cannotWrite ("A folder of that name is in the way");

    file.deleteFile();

    auto stream = std::make_unique<TakeFileStream> (file);
    if (! stream->isOpen())
        return cannotWrite (stream->getFailureReason());

    auto& streamOfWriter = *stream;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 16, {}, 0));
    if (writer == nullptr)
        return cannotWrite ("No WAV writer for this rate");

    stream.release(); // the writer owns the stream now

    // Not even the header fitted: no take.
    if (streamOfWriter.hasFailed())
    {
        const auto reason = streamOfWriter.getFailureReason();
        writer.reset();
        file.deleteFile();
        return cannotWrite (reason);
    }

    takeWriter = std::make_unique<TakeWriter> (*this, file, rate, secondsInEarlierFiles, std::move (writer),
                                               streamOfWriter, thread);
    const juce::SpinLock::ScopedLockType lock (writerLock);
    activeWriter = takeWriter.get();
    return juce::Result::ok();
}

void AudioRecorder::closeWriter()
{
    {
        const juce::SpinLock::ScopedLockType lock (writerLock);
        activeWriter = nullptr;
    }

    if (takeWriter == nullptr)
        return;

    // Empties the FIFO, finishes the header and closes the file.
    takeWriter->finish();
    secondsInEarlierFiles += takeWriter->getSecondsWritten();
    takeWriter.reset();
}

void AudioRecorder::write (const float* const* channels, int numSamples)
{
    // A take whose writing failed has stopped: nothing more goes to it.
    if (writeFailed.load (std::memory_order_relaxed))
        return;

    const juce::SpinLock::ScopedTryLockType lock (writerLock);

    if (! lock.isLocked())
    {
        ++droppedBlocks;
        return;
    }

    if (auto* writer = activeWriter.load())
        if (! writer->push (channels[0], numSamples))
            ++droppedBlocks;
}

juce::File AudioRecorder::getContinuationFile (const juce::File& first, int part)
{
    return first.getSiblingFile (first.getFileNameWithoutExtension() + "_" + juce::String (part)
                                 + first.getFileExtension());
}
