#pragma once

#include <juce_core/juce_core.h>

/** Reads a small file whole into memory, but never more than a given size:
    a file that is larger (or grows while it is read) is refused unread. Reads
    into memory rather than mapping the file, so that another program cutting
    the file short cannot bring the process down. Reads plain files only: a
    named pipe, a device (a link to /dev/zero) or a socket under the file's
    name is refused without waiting on it. */
class BoundedFileReader
{
public:
    /** Ok with the file's bytes in destination, or a failure that says why
        ("not found", "not a plain file", "larger than ..."); destination is then empty. */
    static juce::Result read (const juce::File& file, size_t maximumBytes, juce::MemoryBlock& destination);

    /** The size for a message, rounded down: "1 MB", "64 KB" or "512 bytes". */
    static juce::String describeSize (size_t bytes);

private:
    BoundedFileReader() = delete;
};
