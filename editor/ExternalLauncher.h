#pragma once

#include <functional>
#include <juce_core/juce_core.h>

/** Opens things outside the program (web pages, folders) with the desktop's
    own handler, never through a shell: "xdg-open" is started as a child
    process with the address or folder as its one argument. Anything that is
    not a plain https address or an existing folder is refused. Message thread. */
class ExternalLauncher
{
public:
    /** A command line (program first) that starts an outside program; true when it started. */
    using Launch = std::function<bool (const juce::StringArray& command)>;

    /** Opens a plain https address (no blanks, quotes, control characters,
        backslash, backtick or "$"). False, with nothing opened, otherwise. */
    static bool openWebAddress (const juce::String& url);

    /** Opens an existing folder in the file browser. False, with nothing opened, otherwise. */
    static bool openFolder (const juce::File& folder);

    static bool isPlainHttpsAddress (const juce::String& url);

    /** Replaces how commands are started (tests record them instead); an empty
        function restores the real launch. */
    static void setLaunchFunction (Launch launch);

private:
    static bool launch (const juce::StringArray& command);
    static bool startChildProcess (const juce::StringArray& command);
};
