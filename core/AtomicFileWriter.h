#pragma once

#include <juce_core/juce_core.h>

/** Writes a file so that it either keeps its old content or holds the whole
    new content, whatever happens in between: the data goes to a temporary file
    beside the target, is flushed to disk, and then renamed over the target.

    Each write creates a temporary file of its own, with a random name, created
    exclusively and never through a link someone planted, so that two processes
    saving the same file at once do not meet, and a write lands only where it
    is meant to. The writer holds a lock on its temporary file until it is
    renamed; a temporary file nobody holds is what a killed write left behind,
    and it is removed when the folder is next written or scanned.

    The temporary names have a fixed length (".kestrovan-", twelve random
    letters and digits, ".saving"), so every target name the file system takes
    can be written. They start with "." and do not end in the target's
    extension, so a scan for the target's kind of file never lists them. */
class AtomicFileWriter
{
public:
    /** Writes the data to the target; on failure the target is unchanged and
        the failure says why. */
    static juce::Result write (const juce::File& target, const juce::MemoryBlock& data);
    /** Writes the text as UTF-8. */
    static juce::Result write (const juce::File& target, const juce::String& text);

    /** First half of a write, as a write killed before its rename leaves it: the
        data in a new temporary file beside the target, which no one holds.
        Sets temporary to that file on success. */
    static juce::Result writeTemporary (const juce::File& target, const juce::MemoryBlock& data,
                                        juce::File& temporary);

    /** Second half: the temporary file replaces the target in one rename. */
    static juce::Result replaceTarget (const juce::File& temporary, const juce::File& target);

    /** Removes the temporary files in the folder that no write holds any more. */
    static void removeStaleTemporaries (const juce::File& folder);

    /** True for the names this writer gives its temporary files. */
    static bool isTemporaryName (const juce::String& fileName);

    static inline const juce::String temporaryPrefix { ".kestrovan-" };
    static inline const juce::String temporarySuffix { ".saving" };
    static constexpr int temporaryRandomLength = 12;

private:
    AtomicFileWriter() = delete;
};
