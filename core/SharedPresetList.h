#pragma once

#include <juce_core/juce_core.h>

/** The process-wide list of the user's preset files. Every preset manager of
    the process fills its own menu list from it; its lock also guards the
    registry of managers and every manager's own list. */
class SharedPresetList
{
public:
    static SharedPresetList& getInstance();

    /** The user's documents folder: $XDG_DOCUMENTS_DIR when it names a folder,
        otherwise the one of ~/.config/user-dirs.dirs, otherwise ~/Documents. */
    static juce::File getDocumentsFolder();

    /** documents / "Vontra DSP" / "Kestrovan" / "Presets". */
    static juce::File getPresetsFolder();

    /** The "*.xml" files directly inside the presets folder, sorted by name
        without regard to letter case (scans come back unsorted on Linux).
        Files whose names XML cannot hold (most control characters) are left
        out. Removes the temporary files of saves that were killed. */
    static juce::Array<juce::File> scanPresetsFolder();

    /** Recursive; whoever holds it takes no other lock. */
    juce::CriticalSection& getLock() { return lock; }

    // The following need the lock held.
    const juce::Array<juce::File>& getFiles() const { return files; }
    /** Takes the scan when it differs from the list in size or order; true when it did. */
    bool replaceIfDifferent (const juce::Array<juce::File>& scan);
    void append (const juce::File& file);
    void removeAll (const juce::File& file);
    bool contains (const juce::File& file) const { return files.contains (file); }

private:
    SharedPresetList() = default;

    juce::CriticalSection lock;
    juce::Array<juce::File> files;

    JUCE_DECLARE_NON_COPYABLE (SharedPresetList)
};
