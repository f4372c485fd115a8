#pragma once

#include <juce_core/juce_core.h>

/** The one form of a message about a file the program could not write or read:
    the reason first, as the system gives it ("No space left on device"), then
    what failed and the path, shortened in the middle when it is long, so that
    a message cut off by a narrow label still shows why. */
class FailureMessage
{
public:
    /** "<reason>: <what> "<path>"." e.g. `Read-only file system: could not write "/home/…/Lead.xml".` */
    static juce::String make (const juce::String& reason, const juce::String& what, const juce::File& file);

    /** The system's text for an error number (strerror), safe on any thread. */
    static juce::String systemReason (int errorNumber);

    /** The path as it stands when it has at most maximumLength characters;
        otherwise its start and its end (more of the end, which names the file)
        around a "…". */
    static juce::String shortenedPath (const juce::File& file, int maximumLength = defaultPathLength);

    static constexpr int defaultPathLength = 64;

private:
    FailureMessage() = delete;
};
