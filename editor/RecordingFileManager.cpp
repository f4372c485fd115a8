#include "RecordingFileManager.h"

#include "AudioRecorder.h"
#include "ControlCharacters.h"
#include "UserDocumentsFolder.h"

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

void RecordingFileManager::startRecording()
{
    if (recorder != nullptr)
        recorder->startRecording (temporaryFile);
}

void RecordingFileManager::stopRecording()
{
    if (recorder != nullptr)
        recorder->stop();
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
    // half-written copy never carries the user's name.
    const auto partial = target.getSiblingFile ("." + target.getFileName() + ".part");

    if (! source.copyFileTo (partial) || ! partial.hasIdenticalContentTo (source) || ! partial.moveFileTo (target))
    {
        partial.deleteFile();
        return juce::Result::fail ("Could not write " + target.getFileName() + " into the recordings folder.");
    }

    return juce::Result::ok();
}

juce::Result RecordingFileManager::saveAs (const juce::String& name)
{
    const auto legalName = makeLegalName (name);
    if (legalName.isEmpty())
        return juce::Result::fail ("Please choose a name with letters or digits.");

    auto takeFiles = recorder != nullptr ? recorder->getTakeFiles() : juce::Array<juce::File>();
    if (takeFiles.isEmpty())
        takeFiles.add (temporaryFile);

    if (! takeFiles.getFirst().existsAsFile())
        return juce::Result::fail ("There is no recording to save.");

    if (! recordingsFolder.isDirectory() && ! recordingsFolder.createDirectory())
        return juce::Result::fail ("Could not create the recordings folder.");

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
