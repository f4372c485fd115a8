#include "BoundedFileReader.h"

juce::Result BoundedFileReader::read (const juce::File& file, size_t maximumBytes, juce::MemoryBlock& destination)
{
    destination.reset();

    if (! file.existsAsFile())
        return juce::Result::fail ("The file was not found.");

    if ((juce::uint64) file.getSize() > (juce::uint64) maximumBytes)
        return juce::Result::fail ("The file is larger than " + describeSize (maximumBytes) + ".");

    juce::FileInputStream stream (file);
    if (stream.failedToOpen())
        return juce::Result::fail ("The file could not be opened (" + stream.getStatus().getErrorMessage() + ").");

    // One byte more than allowed tells a file that grew since its size was taken.
    const auto limit = maximumBytes + 1;
    const auto readBytes = stream.readIntoMemoryBlock (destination, (ssize_t) limit);

    if ((size_t) readBytes > maximumBytes)
    {
        destination.reset();
        return juce::Result::fail ("The file is larger than " + describeSize (maximumBytes) + ".");
    }

    if (stream.getStatus().failed())
    {
        destination.reset();
        return juce::Result::fail ("The file could not be read (" + stream.getStatus().getErrorMessage() + ").");
    }

    return juce::Result::ok();
}

juce::String BoundedFileReader::describeSize (size_t bytes)
{
    constexpr size_t kilobyte = 1024, megabyte = 1024 * 1024;

    if (bytes >= megabyte)
        return juce::String ((juce::uint64) (bytes / megabyte)) + " MB";

    if (bytes >= kilobyte)
        return juce::String ((juce::uint64) (bytes / kilobyte)) + " KB";

    return juce::String ((juce::uint64) bytes) + " bytes";
}
