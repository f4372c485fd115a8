#pragma once

#include <juce_core/juce_core.h>

class AudioRecorder;

/** The file side of the standalone program's recorder: starts and stops
    takes into the per-user temporary take file, and copies a finished take
    into the user's recordings folder under a name the user gives. The
    temporary take belongs to the program that records it: only a manager
    that has a recorder (the standalone program) ever deletes it. */
class RecordingFileManager
{
public:
    RecordingFileManager();
    ~RecordingFileManager();

    void setRecorder (AudioRecorder* recorder);
    void startRecording();
    void stopRecording();

    /** Copies the last take into the recordings folder as name + ".wav", or
        name + "_" + n + ".wav" with the first free n. Characters a file name
        cannot hold are replaced, and the copy is checked before it counts:
        on failure nothing is left behind and the take stays untouched. */
    juce::Result saveAs (const juce::String& name);

    /** The file saveAs wrote last. */
    juce::File getLastSavedFile() const { return lastSavedFile; }

    juce::File getTemporaryFile() const { return temporaryFile; }
    juce::File getRecordingsFolder() const { return recordingsFolder; }

    /** The name as a file name that stays inside its folder: no separators,
        none of the characters preset names refuse either (control characters,
        text-direction marks, line separators: see ControlCharacters), no
        leading dots, no surrounding blanks. */
    static juce::String makeLegalName (const juce::String& name);

    /** The first of name.wav, name_1.wav, name_2.wav ... that exists in the folder
        neither itself nor as any of a take's numParts part files. */
    static juce::File firstFreeFile (const juce::File& folder, const juce::String& name, int numParts);

    /** Where part partIndex (from 0) of a take goes: the first part itself, then "name part 2.wav" ... */
    static juce::File partFile (const juce::File& firstPart, int partIndex);

private:
    juce::Result copyVerified (const juce::File& source, const juce::File& target) const;

    AudioRecorder* recorder = nullptr;
    juce::File temporaryFile;
    juce::File recordingsFolder;
    juce::File lastSavedFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingFileManager)
};
