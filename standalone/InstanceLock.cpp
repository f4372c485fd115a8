#include "InstanceLock.h"

#include "XdgUserFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::~InstanceLock()
{
    release();
}

juce::File InstanceLock::getDefaultLockFile()
{
    return XdgUserFolders::applicationData()
        .getChildFile ("Vontra DSP")
        .getChildFile ("Kestrovan")
        .getChildFile ("Kestrovan.lock");
}

bool InstanceLock::acquire (const juce::File& lockFile)
{
    release();
    heldElsewhere = false;
    error.clear();

    lockFile.getParentDirectory().createDirectory();

    // Never through a link: the lock is the user's own file.
    const int opened = ::open (lockFile.getFullPathName().toRawUTF8(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (opened < 0)
    {
        error = "Could not open the lock file \"" + lockFile.getFullPathName() + "\": " + juce::String (std::strerror (errno)) + ".";
        return false;
    }

    if (::flock (opened, LOCK_EX | LOCK_NB) != 0)
    {
        heldElsewhere = errno == EWOULDBLOCK;
        error = heldElsewhere ? juce::String ("Kestrovan is already running for this user.")
                              : "Could not lock \"" + lockFile.getFullPathName() + "\": " + juce::String (std::strerror (errno)) + ".";
        ::close (opened);
        return false;
    }

    descriptor = opened;
    return true;
}

void InstanceLock::release()
{
    if (descriptor >= 0)
        ::close (descriptor);

    descriptor = -1;
}
