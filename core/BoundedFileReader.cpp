/*
 * Reads a file whole into a memory block, with a cap on its size. It opens the file without
 * blocking and inspects the opened descriptor with fstat, refusing folders, anything that is not a
 * regular file and anything whose reported size passes the cap. It then reads up to one byte past
 * the cap, so a file that grew after fstat is still caught. Every failure leaves the destination
 * empty and returns a reason for the user, and describeSize words the cap for those reasons.
 */
#include "BoundedFileReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace
{
    // Scope guard, so every early return in read closes the descriptor; a negative value (a failed
    // open or an empty path) is left alone.
    struct DescriptorCloser
    {
        ~DescriptorCloser() { if (descriptor >= 0) ::close (descriptor); }
        int descriptor;
    };

    // Wording of the current errno, so it must be called before anything else can overwrite errno.
    juce::String lastSystemError()
    {
        return juce::String (std::strerror (errno));
    }
}

juce::Result BoundedFileReader::read (const juce::File& file, size_t maximumBytes, juce::MemoryBlock& destination)
{
    // Emptied first, so every failure return below leaves nothing in destination.
    destination.reset();

    // Opening without waiting: a named pipe would otherwise hold the caller
    // until someone writes to it. What was opened is then checked, not the
    // name, which may have been replaced in between.
    const auto path = file.getFullPathName();
    const DescriptorCloser opened { path.isEmpty() ? -1 : ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) };

    // With an empty path errno is stale, but the isEmpty test gives "not found" either way.
    if (opened.descriptor < 0)
        return errno == ENOENT || path.isEmpty() ? juce::Result::fail ("The file was not found.")
                                                 : juce::Result::fail ("The file could not be opened (" + lastSystemError() + ").");

    struct stat status {};
    if (::fstat (opened.descriptor, &status) != 0)
        return juce::Result::fail ("The file could not be read (" + lastSystemError() + ").");

    // A folder under the name is reported as not found.
    if (S_ISDIR (status.st_mode))
        return juce::Result::fail ("The file was not found: a folder has its name.");

    if (! S_ISREG (status.st_mode))
        return juce::Result::fail ("It is not a plain file (a pipe, a device or a socket has its name), so it is not read.");

    // Both sides widened to 64 bits, so an off_t size and a size_t limit compare without
    // truncation.
    if ((juce::uint64) status.st_size > (juce::uint64) maximumBytes)
        return juce::Result::fail ("The file is larger than " + describeSize (maximumBytes) + ".");

    // One byte more than allowed tells a file that grew since its size was taken.
    destination.setSize (maximumBytes + 1);
    size_t readBytes = 0;

    // Short reads continue at the new offset until the maximumBytes + 1 buffer is full or end of
    // file; e.g. limit 4, file grown to 10 bytes: the loop stops at 5 and is refused below.
    while (readBytes < destination.getSize())
    {
        const auto got = ::read (opened.descriptor, static_cast<char*> (destination.getData()) + readBytes,
                                 destination.getSize() - readBytes);
        if (got == 0)
            break;

        if (got < 0)
        {
            // A signal broke the call off, so the read is simply retried.
            if (errno == EINTR)
                continue;

            // Taken before reset, which could disturb errno.
            const auto reason = lastSystemError();
            destination.reset();
            return juce::Result::fail ("The file could not be read (" + reason + ").");
        }

        readBytes += (size_t) got;
    }

    // Only reachable when the file grew after its size was taken.
    if (readBytes > maximumBytes)
    {
        destination.reset();
        return juce::Result::fail ("The file is larger than " + describeSize (maximumBytes) + ".");
    }

    // Trimmed to what was actually read; a file that shrank meanwhile gives its shorter content
    // with ok.
    destination.setSize (readBytes);
    return juce::Result::ok();
}

juce::String BoundedFileReader::describeSize (size_t bytes)
{
    // Rounds down: 1536 gives "1 KB", 1048575 gives "1023 KB", 1023 gives "1023 bytes".
    constexpr size_t kilobyte = 1024, megabyte = 1024 * 1024;

    if (bytes >= megabyte)
        return juce::String ((juce::uint64) (bytes / megabyte)) + " MB";

    if (bytes >= kilobyte)
        return juce::String ((juce::uint64) (bytes / kilobyte)) + " KB";

    return juce::String ((juce::uint64) bytes) + " bytes";
}
