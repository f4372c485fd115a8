#pragma once

#include <juce_core/juce_core.h>

/** Writes a file so that it either keeps its old content or holds the whole
    new content, whatever happens in between: the data goes to a temporary file
    beside the target, is flushed to disk, and then renamed over the target.
    The temporary file's name starts with "." and does not end in the target's
    extension, so a scan for the target's kind of file never lists it. */
class AtomicFileWriter
{
public:
    /** Writes the data to the target; on failure the target is unchanged. */
    static juce::Result write (const juce::File& target, const juce::MemoryBlock& data);

    /** First half of write: the data in a new temporary file beside the target.
        Sets temporary to that file on success. */
    static juce::Result writeTemporary (const juce::File& target, const juce::MemoryBlock& data,
                                        juce::File& temporary);

    /** Second half of write: the temporary file replaces the target in one rename. */
    static juce::Result replaceTarget (const juce::File& temporary, const juce::File& target);

private:
    AtomicFileWriter() = delete;
};
