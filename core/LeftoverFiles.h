#pragma once

#include <juce_core/juce_core.h>

/** Finds and removes what killed writes left behind.

    A leftover is removed only when no running process holds a lock on it: a
    writer that wants its file kept holds an exclusive flock on it while it
    writes, and a lock that can be had means its writer has gone. */
class LeftoverFiles
{
public:
    /** The names of every entry in the folder (see FolderListing: names that
        are not valid UTF-8 are skipped). */
    static juce::StringArray listNames (const juce::File& folder);

    /** True for a name made of the stem, 1 to maxDigits of the given digits and
        the extension ("TmpRec_2.wav", "Kestrovan_temp1f3a.settings"). */
    static bool isNumberedName (const juce::String& name, const juce::String& stem, const juce::String& extension,
                                int maxDigits, const char* digits);

    /** Removes the regular file (never a folder or through a link) when no
        process holds a lock on it; true when it was removed. */
    static bool removeIfUnheld (const juce::File& file);

    /** Opens the file for writing, created exclusively (never through a link),
        and locks it so that removeIfUnheld leaves it alone while the descriptor
        is open. Returns the descriptor, or -1 with errno set. */
    static int createLocked (const juce::File& file);

    /** Every folder the program writes its own files in: the settings folders
        under the user's application-data folder (~/.config), and the product's
        folder in the documents folder with its presets and recordings. */
    static juce::Array<juce::File> programFolders();

    /** Removes, in every one of programFolders, the temporary files that saves
        killed before their rename left (see AtomicFileWriter); a save that is
        running holds its file, which stays. For the start of the program. */
    static void removeKilledSaves();

private:
    LeftoverFiles() = delete;
};
