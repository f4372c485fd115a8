#include "RecordingFileManager.h"

#include "AudioRecorder.h"
#include "MidiMapManager.h"

RecordingFileManager::RecordingFileManager()
    : temporaryFile (AudioRecorder::getTemporaryTakeFile()),
      recordingsFolder (MidiMapManager::getMapFolder().getChildFile ("Recordings"))
{
}

RecordingFileManager::~RecordingFileManager() = default;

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

void RecordingFileManager::saveAs (const juce::String& name)
{
    recordingsFolder.createDirectory();
    auto target = recordingsFolder.getChildFile (name + ".wav");
    for (int n = 1; target.exists(); ++n)
        target = recordingsFolder.getChildFile (name + "_" + juce::String (n) + ".wav");
    temporaryFile.copyFileTo (target);
}
