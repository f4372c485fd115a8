#pragma once

#include <juce_core/juce_core.h>

/** Remembers which notices this process has printed, so that a notice about
    a file (a name skipped in a folder, a settings file not read) is printed
    once per process however often the folder is scanned or the file looked
    up, by however many instances or threads. */
class OnceOnlyLines
{
public:
    /** True the first time the process asks with this line; false after. */
    static bool isNew (const juce::String& line);

private:
    OnceOnlyLines() = delete;
};
