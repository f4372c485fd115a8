#include "support/ScopedTmpfs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

ScopedTmpfs::ScopedTmpfs (const juce::File& folderToMountOn, const juce::String& size, Access access)
    : folder (folderToMountOn)
{
    if (::geteuid() != 0)
    {
        skipReason = "mounting a small tmpfs (a full or read-only file system) needs root";
        return;
    }

    folder.createDirectory();
    const auto options = "size=" + size + ",mode=0755";
    const unsigned long flags = access == Access::readOnly ? MS_RDONLY : 0;

    if (::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", flags, options.toRawUTF8()) != 0)
    {
        skipReason = "the system refused to mount a tmpfs: " + juce::String (std::strerror (errno));
        return;
    }

    mounted = true;
}

ScopedTmpfs::~ScopedTmpfs()
{
    if (mounted)
        ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
}

void ScopedTmpfs::fill() const
{
    const auto path = folder.getChildFile ("filler").getFullPathName();
    const int descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return;

    const std::vector<char> block (4096, 'x');
    while (::write (descriptor, block.data(), block.size()) > 0)
    {
    }

    // The last pages may take a byte at a time.
    while (::write (descriptor, block.data(), 1) > 0)
    {
    }

    ::close (descriptor);
}
