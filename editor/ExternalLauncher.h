#pragma once

#include <juce_core/juce_core.h>

/** Opens web addresses and folders in the desktop's own programs, through
    xdg-open started without a shell, so no text can run a command. */
class ExternalLauncher
{
public:
    /** Opens a plain https address; anything else is refused (false). */
    static bool openWebAddress (const juce::String& address);

    /** Opens an existing folder in the file manager. */
    static bool openFolder (const juce::File& folder);

    static bool isSafeWebAddress (const juce::String& address);

private:
    static bool launch (const juce::String& argument);
};
