#pragma once

#include <juce_core/juce_core.h>

/** One running program per user: an exclusive lock on a file in the user's own
    folder. The system lets the lock go when the process ends, however it ends,
    so a crash never leaves a stale lock behind. */
class InstanceLock
{
public:
    InstanceLock() = default;
    ~InstanceLock();

    /** Takes the lock on the file (created when missing); false, with the
        reason in getError, when another process holds it or it cannot be had. */
    bool acquire (const juce::File& lockFile);

    bool isHeld() const noexcept { return descriptor >= 0; }
    const juce::String& getError() const noexcept { return error; }

    /** True when the failure was another process holding the lock. */
    bool isHeldElsewhere() const noexcept { return heldElsewhere; }

    /** Where the standalone program keeps its lock: beside its other files in
        the user's settings folder, which also holds the take files it guards. */
    static juce::File getDefaultLockFile();

private:
    void release();

    int descriptor = -1;
    bool heldElsewhere = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (InstanceLock)
};
