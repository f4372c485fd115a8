#pragma once

#include <juce_core/juce_core.h>

/** Puts an "xdg-open" of its own first on PATH for its lifetime: it opens
    nothing and writes each argument it was given to a log, one line per
    argument, so tests see exactly what the program asked the desktop to open. */
class FakeDesktopOpener
{
public:
    FakeDesktopOpener();
    ~FakeDesktopOpener();

    /** The arguments of every call so far; waits up to timeoutMs for at least
        minimumCalls of them (the opener runs as its own process). */
    juce::StringArray openedArguments (int minimumCalls = 0, int timeoutMs = 2000) const;

private:
    juce::File folder;
    juce::File log;
    juce::String previousPath;

    JUCE_DECLARE_NON_COPYABLE (FakeDesktopOpener)
};
