#pragma once

#include <juce_core/juce_core.h>

/** A small tmpfs mounted on a folder for as long as the object lives: a full
    or read-only file system under a test's temporary home. Mounting needs
    root; without it (or where the system refuses the mount) the object is not
    mounted and getSkipReason says why, for the test to skip. The mount goes
    in the destructor, also when the test failed. */
class ScopedTmpfs
{
public:
    enum class Access { writable, readOnly };

    ScopedTmpfs (const juce::File& folder, const juce::String& size, Access access = Access::writable);
    ~ScopedTmpfs();

    bool isMounted() const { return mounted; }
    juce::String getSkipReason() const { return skipReason; }

    /** Fills the file system to the last byte with a file of its own. */
    void fill() const;

private:
    juce::File folder;
    bool mounted = false;
    juce::String skipReason;

    JUCE_DECLARE_NON_COPYABLE (ScopedTmpfs)
};

/** Mounts the tmpfs or skips the current test with the reason. */
#define KESTROVAN_MOUNT_OR_SKIP(mount) \
    if (! (mount).isMounted()) GTEST_SKIP() << (mount).getSkipReason().toStdString()
