#pragma once

#include <juce_core/juce_core.h>

/** The user's folders as the XDG user-dirs file (~/.config/user-dirs.dirs)
    names them, found the way JUCE finds its special locations on Linux, but
    reading that file as outside input: a plain file only (a named pipe there
    would hold the program for ever), and never more than maximumFileBytes
    (a link to /dev/zero would use up the memory). JUCE's own lookup reads
    the file whole, whatever it is; the program asks here instead. */
class XdgUserFolders
{
public:
    static constexpr size_t maximumFileBytes = 64 * 1024;

    /** The folder of the file's line `key="$HOME/..."` when that folder
        exists; otherwise the fallback, below the home folder. */
    static juce::File find (const juce::String& key, const juce::String& fallbackInHome);

    /** What JUCE calls userApplicationDataDirectory: ~/.config unless the file says otherwise. */
    static juce::File applicationData();

    /** What JUCE calls userDocumentsDirectory: ~/Documents unless the file says otherwise. */
    static juce::File documents();

    static juce::File userDirsFile();

private:
    XdgUserFolders() = delete;
};
