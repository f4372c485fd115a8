#pragma once

#include <juce_core/juce_core.h>

class AudioRecorder;

/** The file side of the standalone recorder: the temporary take and the
    recordings folder. Minimal form: starts and stops takes and copies a take
    under the first free name. */
class RecordingFileManager
{
public:
    RecordingFileManager();
    ~RecordingFileManager();

    void setRecorder (AudioRecorder* recorder);
    void startRecording();
    void stopRecording();
    void saveAs (const juce::String& name);

    juce::File getRecordingsFolder() const { return recordingsFolder; }
    juce::File getTemporaryFile() const { return temporaryFile; }

private:
    AudioRecorder* recorder = nullptr;
    juce::File temporaryFile;
    juce::File recordingsFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingFileManager)
};
