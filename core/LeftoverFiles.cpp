#include "LeftoverFiles.h"

#include "AtomicFileWriter.h"
#include "FolderListing.h"
#include "SharedPresetList.h"
#include "UserDocumentsFolder.h"
#include "XdgUserFolders.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    bool sameFile (const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }
}

juce::StringArray LeftoverFiles::listNames (const juce::File& folder)
{
    FolderListing::Filter everything;
    everything.kind = FolderListing::Kind::everything;
    everything.followLinks = false;

    juce::StringArray names;
    for (const auto& entry : FolderListing::list (folder, everything))
        names.add (entry.getFileName());
    return names;
}

bool LeftoverFiles::isNumberedName (const juce::String& name, const juce::String& stem, const juce::String& extension,
                                    int maxDigits, const char* digits)
{
    if (! name.startsWith (stem) || ! name.endsWith (extension))
        return false;

    const auto number = name.substring (stem.length(), name.length() - extension.length());
    return number.isNotEmpty() && number.length() <= maxDigits && number.containsOnly (digits);
}

bool LeftoverFiles::removeIfUnheld (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const int descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;

    struct stat opened {}, named {};
    bool removed = false;

    // The path must still name the regular file that was locked: a file put
    // there since is someone else's.
    if (::fstat (descriptor, &opened) == 0 && S_ISREG (opened.st_mode)
        && ::flock (descriptor, LOCK_EX | LOCK_NB) == 0
        && ::lstat (path.toRawUTF8(), &named) == 0 && sameFile (opened, named))
        removed = ::unlink (path.toRawUTF8()) == 0;

    ::close (descriptor);
    return removed;
}

int LeftoverFiles::createLocked (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const int descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return -1;

    // A clean-up may have taken the new file for a leftover before the lock
    // was on it: then the path no longer names it. File systems without locks
    // are written without.
    struct stat opened {}, named {};
    if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0
        && (::fstat (descriptor, &opened) != 0 || ::lstat (path.toRawUTF8(), &named) != 0 || ! sameFile (opened, named)))
    {
        ::close (descriptor);
        errno = EAGAIN;
        return -1;
    }

    return descriptor;
}

juce::Array<juce::File> LeftoverFiles::programFolders()
{
    const auto maker = XdgUserFolders::applicationData().getChildFile ("Vontra DSP");
    const auto documents = UserDocumentsFolder::get().getChildFile ("Vontra DSP").getChildFile ("Kestrovan");

    return { maker.getChildFile ("Kestrovan"), maker, documents,
             SharedPresetList::getPresetsFolder(), documents.getChildFile ("Recordings") };
}

void LeftoverFiles::removeKilledSaves()
{
    for (const auto& folder : programFolders())
        AtomicFileWriter::removeStaleTemporaries (folder);
}
