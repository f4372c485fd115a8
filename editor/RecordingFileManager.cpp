#include "RecordingFileManager.h"

#include "AudioRecorder.h"
#include "ControlCharacters.h"
#include "FailureMessage.h"
#include "LeftoverFiles.h"
#include "UserDocumentsFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
    constexpr int copyBlockBytes = 1 << 16;
    constexpr int watchIntervalMs = 100;
    const juce::String partialSuffix { ".part" };

    /** Copies the whole source into the open descriptor and puts it on the
        disk; the system's reason when that fails, nothing when it worked. */
    juce::String copyInto (const juce::File& source, int descriptor)
    {
        juce::FileInputStream input (source);
        if (! input.openedOk())
            return input.getStatus().getErrorMessage();

        juce::HeapBlock<char> buffer (copyBlockBytes);
        for (;;)
        {
            const auto count = input.read (buffer.get(), copyBlockBytes);
            if (count < 0)
                return "The take could not be read";
            if (count == 0)
                break;

            for (int written = 0; written < count;)
            {
                const auto step = ::write (descriptor, buffer.get() + written, (size_t) (count - written));
                if (step < 0 && errno == EINTR)
                    continue;
                if (step < 0)
                    return FailureMessage::systemReason (errno);
                if (step == 0)
                    return "Nothing was written";
                written += (int) step;
            }
        }

        return ::fsync (descriptor) == 0 ? juce::String() : FailureMessage::systemReason (errno);
    }

    /** TmpRec.wav and the continuation files of a take: TmpRec_2.wav ... */
    bool isTakeFileName (const juce::String& name, const juce::File& first)
    {
        if (name == first.getFileName())
            return true;

        return LeftoverFiles::isNumberedName (name, first.getFileNameWithoutExtension() + "_", first.getFileExtension(),
                                              9, "0123456789");
    }
}

RecordingFileManager::RecordingFileManager()
    : temporaryFile (AudioRecorder::getTemporaryTakeFile()),
      recordingsFolder (UserDocumentsFolder::get().getChildFile ("Vontra DSP")
                                                   .getChildFile ("Kestrovan")
                                                   .getChildFile ("Recordings"))
{
    if (! recordingsFolder.isDirectory())
        recordingsFolder.createDirectory();
}

RecordingFileManager::~RecordingFileManager()
{
    stopTimer();

    // The plug-in never records: its editors must not remove the take of a
    // standalone program that may be running beside it.
    if (recorder != nullptr)
        for (const auto& file : recorder->getTakeFiles())
            file.deleteFile();
}

void RecordingFileManager::setRecorder (AudioRecorder* newRecorder)
{
    recorder = newRecorder;
}

juce::Result RecordingFileManager::startRecording()
{
    if (recorder == nullptr)
        return juce::Result::fail ("Only the standalone program records.");

    const auto started = recorder->startRecording (temporaryFile);
    if (started.wasOk())
        startTimer (watchIntervalMs);

    return started;
}

void RecordingFileManager::stopRecording()
{
    stopTimer();

    if (recorder != nullptr)
        recorder->stop();
}

juce::String RecordingFileManager::getTakeFailure() const
{
    return recorder != nullptr ? recorder->getWriteFailure() : juce::String();
}

void RecordingFileManager::timerCallback()
{
    if (recorder == nullptr || ! recorder->hasWriteFailed())
        return;

    // The file keeps what was written: closed now, it is a whole WAV file.
    stopRecording();
    onTakeStopped();
}

juce::String RecordingFileManager::makeLegalName (const juce::String& name)
{
    juce::String legal;

    for (auto character : name)
    {
        if (character == '/' || character == '\\')
            legal << '-';
        else if (! ControlCharacters::isRefused (character))
            legal << juce::String::charToString (character);
    }

    // A leading dot would hide the file; blanks at either end are easily mistaken.
    return legal.trim().trimCharactersAtStart (".").trim();
}

juce::File RecordingFileManager::partFile (const juce::File& firstPart, int partIndex)
{
    return partIndex == 0 ? firstPart
                          : firstPart.getSiblingFile (firstPart.getFileNameWithoutExtension()
                                                      + " part " + juce::String (partIndex + 1) + ".wav");
}

juce::File RecordingFileManager::firstFreeFile (const juce::File& folder, const juce::String& name, int numParts)
{
    // Every part's name must be free too: an earlier take's part is never replaced.
    const auto isFree = [numParts] (const juce::File& firstPart)
    {
        for (int part = 0; part < numParts; ++part)
            if (partFile (firstPart, part).exists())
                return false;
        return true;
    };

    auto target = folder.getChildFile (name + ".wav");

    for (int n = 1; ! isFree (target); ++n)
        target = folder.getChildFile (name + "_" + juce::String (n) + ".wav");

    return target;
}

juce::Result RecordingFileManager::copyVerified (const juce::File& source, const juce::File& target) const
{
    // Copied beside the target under a hidden name, checked, then renamed: a
    // half-written copy never carries the user's name. The copy is locked while
    // it is written, so that the clean-up of a killed save's copy never takes it.
    const auto partial = target.getSiblingFile ("." + target.getFileName() + partialSuffix);
    const auto failure = [&target] (const juce::String& reason)
    {
        return juce::Result::fail (FailureMessage::make (reason, "could not write", target));
    };

    const int descriptor = LeftoverFiles::createLocked (partial);
    if (descriptor < 0)
        return failure (FailureMessage::systemReason (errno));

    auto reason = copyInto (source, descriptor);

    if (reason.isEmpty() && ! partial.hasIdenticalContentTo (source))
        reason = "The copy differs from the take";

    if (reason.isEmpty() && std::rename (partial.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        reason = FailureMessage::systemReason (errno);

    if (reason.isNotEmpty())
        ::unlink (partial.getFullPathName().toRawUTF8());

    ::close (descriptor);
    return reason.isEmpty() ? juce::Result::ok() : failure (reason);
}

bool RecordingFileManager::lastTakeHoldsAudio() const
{
    if (recorder == nullptr)
        return false;

    for (const auto& file : recorder->getTakeFiles())
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
        if (reader != nullptr && reader->lengthInSamples > 0)
            return true;
    }

    return false;
}

void RecordingFileManager::removeLeftoverPartialCopies() const
{
    for (const auto& name : LeftoverFiles::listNames (recordingsFolder))
        if (name.startsWithChar ('.') && name.endsWith (".wav" + partialSuffix))
            LeftoverFiles::removeIfUnheld (recordingsFolder.getChildFile (name));
}

void RecordingFileManager::removeLeftoverTakes()
{
    const auto first = AudioRecorder::getTemporaryTakeFile();

    for (const auto& name : LeftoverFiles::listNames (first.getParentDirectory()))
        if (isTakeFileName (name, first))
            LeftoverFiles::removeIfUnheld (first.getSiblingFile (name));
}

juce::Result RecordingFileManager::saveAs (const juce::String& name)
{
    const auto legalName = makeLegalName (name);
    if (legalName.isEmpty())
        return juce::Result::fail ("Please choose a name with letters or digits.");

    // Only a take this recorder wrote: a take file on disk may be an earlier session's.
    const auto takeFiles = recorder != nullptr ? recorder->getTakeFiles() : juce::Array<juce::File>();
    if (takeFiles.isEmpty() || ! takeFiles.getFirst().existsAsFile())
        return juce::Result::fail ("There is no recording to save.");

    if (! lastTakeHoldsAudio())
        return juce::Result::fail ("Nothing was recorded in this take.");

    if (! recordingsFolder.isDirectory())
        if (const auto made = recordingsFolder.createDirectory(); made.failed())
            return juce::Result::fail (FailureMessage::make (made.getErrorMessage(), "could not create the recordings folder",
                                                             recordingsFolder));

    removeLeftoverPartialCopies();

    const auto target = firstFreeFile (recordingsFolder, legalName, takeFiles.size());
    juce::Array<juce::File> written;

    // A take that went on at a new device rate continues in further files:
    // they are saved beside the first one, numbered as parts.
    for (int part = 0; part < takeFiles.size(); ++part)
    {
        const auto destination = partFile (target, part);
        const auto result = copyVerified (takeFiles[part], destination);

        if (result.failed())
        {
            for (const auto& file : written)
                file.deleteFile();
            return result;
        }

        written.add (destination);
    }

    lastSavedFile = target;
    return juce::Result::ok();
}
