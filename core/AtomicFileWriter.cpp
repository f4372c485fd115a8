#include "AtomicFileWriter.h"

#include "FailureMessage.h"
#include "FolderListing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr int attemptsForAFreeName = 100;
    const char* const randomCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";

    juce::String temporaryNameForThisWrite()
    {
        thread_local std::mt19937_64 generator { std::random_device{}() };
        std::uniform_int_distribution<int> pick (0, (int) std::strlen (randomCharacters) - 1);

        juce::String name (AtomicFileWriter::temporaryPrefix);
        for (int i = 0; i < AtomicFileWriter::temporaryRandomLength; ++i)
            name << randomCharacters[pick (generator)];

        return name + AtomicFileWriter::temporarySuffix;
    }

    juce::String lastSystemError()
    {
        return FailureMessage::systemReason (errno);
    }

    /** The reason first: a label too narrow for the whole message still shows it. */
    juce::Result failure (const juce::String& action, const juce::File& file, const juce::String& reason)
    {
        return juce::Result::fail (FailureMessage::make (reason, "could not " + action, file));
    }

    bool sameFile (const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

    /** True while the path still names the open file. */
    bool pathNamesDescriptor (const juce::File& path, int descriptor)
    {
        struct stat opened {}, named {};
        return ::fstat (descriptor, &opened) == 0
            && ::lstat (path.getFullPathName().toRawUTF8(), &named) == 0
            && sameFile (opened, named);
    }

    /** A temporary file, created exclusively (never through a link) and locked
        for as long as it is open. */
    class TemporaryFileOfThisWrite
    {
    public:
        ~TemporaryFileOfThisWrite()
        {
            if (descriptor >= 0)
            {
                if (! renamed)
                    ::unlink (file.getFullPathName().toRawUTF8());

                ::close (descriptor);
            }
        }

        juce::Result create (const juce::File& target, bool holdLock)
        {
            const auto folder = target.getParentDirectory();

            for (int attempt = 0; attempt < attemptsForAFreeName; ++attempt)
            {
                file = folder.getChildFile (temporaryNameForThisWrite());
                descriptor = ::open (file.getFullPathName().toRawUTF8(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

                if (descriptor < 0)
                {
                    if (errno == EEXIST || errno == EINTR)
                        continue;

                    return failure ("write", target, lastSystemError());
                }

                if (! holdLock)
                    return juce::Result::ok();

                // A folder scan may have taken the new file for a stale one before
                // the lock was on it: then it is gone, and another name is tried.
                // File systems without locks are written without.
                if (::flock (descriptor, LOCK_EX) == 0 && ! pathNamesDescriptor (file, descriptor))
                {
                    ::close (descriptor);
                    descriptor = -1;
                    continue;
                }

                return juce::Result::ok();
            }

            return failure ("write", target, "No free temporary name beside it");
        }

        juce::Result writeAndSync (const juce::File& target, const void* data, size_t size)
        {
            const auto* bytes = static_cast<const char*> (data);
            while (size > 0)
            {
                const auto count = ::write (descriptor, bytes, size);
                if (count < 0 && errno == EINTR)
                    continue;
                if (count <= 0)
                    return failure ("write", target, count < 0 ? lastSystemError() : juce::String ("Nothing was written"));

                bytes += count;
                size -= (size_t) count;
            }

            // On the disk before the rename can make it the target.
            if (::fsync (descriptor) != 0)
                return failure ("write", target, lastSystemError());

            return juce::Result::ok();
        }

        juce::Result renameOver (const juce::File& target)
        {
            if (std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
                return failure ("replace", target, lastSystemError());

            renamed = true;
            return juce::Result::ok();
        }

        /** Closes the file and leaves it in place, as a killed write would. */
        juce::File release()
        {
            ::close (descriptor);
            descriptor = -1;
            return file;
        }

    private:
        juce::File file;
        int descriptor = -1;
        bool renamed = false;
    };
}

juce::Result AtomicFileWriter::write (const juce::File& target, const juce::MemoryBlock& data)
{
    juce::Result result = juce::Result::ok();
    {
        TemporaryFileOfThisWrite temporary;
        result = temporary.create (target, true);

        if (result.wasOk())
            result = temporary.writeAndSync (target, data.getData(), data.getSize());

        if (result.wasOk())
            result = temporary.renameOver (target);
    }

    removeStaleTemporaries (target.getParentDirectory());
    return result;
}

juce::Result AtomicFileWriter::write (const juce::File& target, const juce::String& text)
{
    return write (target, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::Result AtomicFileWriter::writeTemporary (const juce::File& target, const juce::MemoryBlock& data,
                                               juce::File& temporaryFile)
{
    TemporaryFileOfThisWrite temporary;
    auto result = temporary.create (target, false);

    if (result.wasOk())
        result = temporary.writeAndSync (target, data.getData(), data.getSize());

    if (result.wasOk())
        temporaryFile = temporary.release();

    return result;
}

juce::Result AtomicFileWriter::replaceTarget (const juce::File& temporary, const juce::File& target)
{
    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        const auto reason = lastSystemError();
        temporary.deleteFile();
        return failure ("replace", target, reason);
    }

    return juce::Result::ok();
}

bool AtomicFileWriter::isTemporaryName (const juce::String& fileName)
{
    if (fileName.length() != temporaryPrefix.length() + temporaryRandomLength + temporarySuffix.length()
        || ! fileName.startsWith (temporaryPrefix) || ! fileName.endsWith (temporarySuffix))
        return false;

    const auto randomPart = fileName.substring (temporaryPrefix.length(), temporaryPrefix.length() + temporaryRandomLength);
    return randomPart.containsOnly (randomCharacters);
}

void AtomicFileWriter::removeStaleTemporaries (const juce::File& folder)
{
    FolderListing::Filter temporaries;
    temporaries.kind = FolderListing::Kind::regularFiles;
    temporaries.wildcard = temporaryPrefix + "*" + temporarySuffix;
    temporaries.followLinks = false;

    for (const auto& file : FolderListing::list (folder, temporaries))
    {
        if (! isTemporaryName (file.getFileName()))
            continue;

        const auto path = file.getFullPathName();
        const int descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;

        // A lock that can be had means no write holds the file: its writer has gone.
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0 && pathNamesDescriptor (file, descriptor))
            ::unlink (path.toRawUTF8());

        ::close (descriptor);
    }
}
