#include "support/FakeDesktopOpener.h"

#include <cstdlib>

FakeDesktopOpener::FakeDesktopOpener()
    : folder (juce::File::createTempFile ("fake-opener")),
      log (folder.getChildFile ("opened.log")),
      previousPath (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
{
    folder.createDirectory();
    const auto script = folder.getChildFile ("xdg-open");
    // printf keeps every argument on its own line exactly as it arrived: a
    // shell in between would have split, expanded or run parts of it.
    script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log.getFullPathName() + "'\n", false, false, "\n");
    script.setExecutePermission (true);
    setenv ("PATH", (folder.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
}

FakeDesktopOpener::~FakeDesktopOpener()
{
    setenv ("PATH", previousPath.toRawUTF8(), 1);
    folder.deleteRecursively();
}

juce::StringArray FakeDesktopOpener::openedArguments (int minimumCalls, int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    juce::StringArray lines;
    for (;;)
    {
        lines = juce::StringArray::fromLines (log.loadFileAsString().trimEnd());
        lines.removeEmptyStrings();
        if (lines.size() >= minimumCalls || juce::Time::getMillisecondCounter() > deadline)
            return lines;
        juce::Thread::sleep (10);
    }
}
