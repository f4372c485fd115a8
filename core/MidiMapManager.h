#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "MidiKey.h"

/** The user's MIDI assignments: which MIDI key drives which target (a
    parameter ID, a preset command or a fixed-value target), kept in one XML
    file per user that every instance of the program reads and writes.

    One instance per process is shared by every processor and editor. All
    changes run on the message thread and are written to the file at once; the
    audio thread reads an immutable snapshot of the key-to-target table through
    SnapshotReader, which never allocates, blocks or frees memory. */
class MidiMapManager
{
    /** An immutable copy of the key-to-target table, as the audio thread reads it. */
    struct Snapshot;

public:
    /** What a mapped key does, worked out on the message thread when a snapshot
        is made so that the audio thread only compares and branches. */
    struct MappedTarget
    {
        enum class Command { none, switchPresetPrevious, switchPresetNext, selectPreset, fixedValue };

        juce::String target;        // the target as mapped; a parameter ID when the tree has one
        Command command = Command::none;
        juce::String presetName;    // selectPreset: the name with "-_-" turned back into blanks
        juce::String parameterId;   // fixedValue: the ID before the first "_value_"
        int fixedValue = 0;         // fixedValue: the plain value after the last "_value_"

        static MappedTarget fromTarget (const juce::String& target);
    };

    /** Reads the current snapshot for as long as it lives. Made and destroyed on
        the audio thread without allocating, locking or freeing anything; the
        snapshot it reads stays alive until it is gone. */
    class SnapshotReader
    {
    public:
        explicit SnapshotReader (const MidiMapManager& map) noexcept;
        ~SnapshotReader() noexcept;

        /** The target of a key, or nullptr when the key has none. The result is
            valid while this reader exists. */
        const MappedTarget* findTarget (MidiKey key) const noexcept;

    private:
        const MidiMapManager& map;
        const Snapshot* snapshot;

        JUCE_DECLARE_NON_COPYABLE (SnapshotReader)
    };

    /** Reads the map file of the current user (see getMapFolder), creating an
        empty one on first start. */
    MidiMapManager();
    ~MidiMapManager();

    /** The one map of this process, alive while anyone holds it. */
    static std::shared_ptr<MidiMapManager> getSharedInstance();

    /** The documents folder / "Vontra DSP" / "Kestrovan". */
    static juce::File getMapFolder();
    juce::File getMapFile() const { return mapFile; }

    /** True when the map file could not be created, read or parsed; the file is
        then never written, so nothing the user had is overwritten. */
    bool hasFileError() const { return hasError; }
    /** What is wrong with the map file, for the user; empty without an error. */
    const juce::String& getFileErrorMessage() const { return fileErrorMessage; }

    /** The key of a target, or "---" when it has none. */
    juce::String getMidiKeyForTarget (const juce::String& target) const;

    /** The target of a key in the published snapshot, or "". Message thread;
        the audio thread uses SnapshotReader. */
    juce::String findTarget (const juce::String& key) const;

    /** Sets the target's entry in the file (key may be empty) and rewrites the
        file, unless the file is in error or the target is empty. */
    void saveMapping (const juce::String& target, const juce::String& key);

    /** Clears every mapping a newly learned key would conflict with: a valued
        controller key clears itself and its controller's plain key; any other
        key clears itself and every valued key of the same controller. */
    void removeConflictingMappings (const juce::String& key);

    /** Records a learned mapping: removes conflicts, gives the target this one
        key and writes the file. */
    void recordLearnedMapping (const juce::String& key, const juce::String& target);

    /** Removes a target's mapping: its key loses the target, the file keeps the
        target with an empty key, and its menu shows "---". */
    void clearTarget (const juce::String& target);

    /** Remembers the menu that shows a target's key, so that clearing the
        target can show "---" there. The menu is not owned; it is forgotten by
        itself when destroyed, or when it is registered under another target.
        The key is shown in the menu's label. */
    void registerMidiMenu (const juce::String& target, juce::Component* menu);

    /** Attribute names are the targets; targets that are not plain XML names
        (preset names with blanks, quotes, brackets, accents...) are written in
        an escaped form that reads back to the same target. Writing a target
        leaves exactly one attribute for it, whatever spellings were there. */
    static juce::String targetToAttributeName (const juce::String& target);
    static juce::String attributeNameToTarget (const juce::String& attributeName);

    static constexpr const char* noKeyText = "---";

private:
    void initialiseMapFile();
    void loadMappings();

    /** Empties the mapping of a key whose target is target, in memory and in the
        file's element; the file is written by the caller. */
    void clearMappingOfKey (const juce::String& key, const juce::String& target);
    /** Clears the conflicts of a key in memory and in the element; true when any. */
    bool clearConflictingMappings (const juce::String& key);
    void setAttribute (const juce::String& target, const juce::String& key);
    void writeMapFile();
    void showKeyOnMenu (const juce::String& target, const juce::String& text);

    /** Publishes keyToTarget to the audio thread as a new snapshot and frees the
        snapshots no reader can still hold. */
    void publishSnapshot();
    void freeRetiredSnapshots();

    std::map<juce::String, juce::String> keyToTarget;
    std::map<juce::String, juce::String> targetToKey;
    std::map<juce::String, juce::Component::SafePointer<juce::Component>> midiMenus;

    juce::File mapFolder;
    juce::File mapFile;
    std::unique_ptr<juce::XmlElement> mapXml;
    bool hasError = false;
    juce::String fileErrorMessage;

    std::atomic<const Snapshot*> currentSnapshot { nullptr };
    mutable std::atomic<int> activeReaders { 0 };
    std::unique_ptr<const Snapshot> ownedSnapshot;
    std::vector<std::unique_ptr<const Snapshot>> retiredSnapshots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMapManager)
};
