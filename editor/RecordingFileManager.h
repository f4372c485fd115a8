#pragma once

#include <juce_events/juce_events.h>

#include <functional>

class AudioRecorder;

/** The file side of the standalone program's recorder: starts and stops
    takes into the per-user temporary take file, and copies a finished take
    into the user's recordings folder under a name the user gives. The
    temporary take belongs to the program that records it: only a manager
    that has a recorder (the standalone program) ever deletes it.

    While a take runs, the manager watches it: a take that stops on its own
    (its file could not be written further) is ended and onTakeStopped runs,
    on the message thread, as soon as it is seen. */
class RecordingFileManager : private juce::Timer
{
public:
    RecordingFileManager();
    ~RecordingFileManager() override;

    void setRecorder (AudioRecorder* recorder);

    /** Starts a take; when none can start (no recorder, no running audio
        device, a take file that cannot be written) the result says why. */
    juce::Result startRecording();
    void stopRecording();

    /** Runs when a take stopped on its own; getTakeFailure says why. */
    std::function<void()> onTakeStopped = [] {};

    /** Why the current or last take stopped on its own, the reason first;
        empty when the user stopped it (or it still runs). A take that stopped
        on its own holds only what was written until then. */
    juce::String getTakeFailure() const;

    /** Whether the recorder's current or last take holds at least one sample:
        a take that recorded nothing is never offered for saving. */
    bool lastTakeHoldsAudio() const;

    /** Copies the last take of this program's recorder into the recordings
        folder as name + ".wav", or name + "_" + n + ".wav" with the first free
        n. Characters a file name cannot hold are replaced, and the copy is
        checked before it counts: on failure nothing is left behind and the take
        stays untouched. A take file this recorder did not write (one left by an
        earlier session) and a take without samples are never saved. */
    juce::Result saveAs (const juce::String& name);

    /** Removes the hidden partial copies (".name.wav.part") that killed saves
        left in the recordings folder; a copy another save is writing holds a
        lock and stays. */
    void removeLeftoverPartialCopies() const;

    /** Removes the take files (TmpRec.wav, TmpRec_2.wav ...) that a session
        that ended without closing its editor left behind. Only for a program
        that is the one running instance of its user, as the take files are
        that user's. */
    static void removeLeftoverTakes();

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
    void timerCallback() override;

    juce::Result copyVerified (const juce::File& source, const juce::File& target) const;

    AudioRecorder* recorder = nullptr;
    juce::File temporaryFile;
    juce::File recordingsFolder;
    juce::File lastSavedFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordingFileManager)
};
