#include "ExternalLauncher.h"

bool ExternalLauncher::isSafeWebAddress (const juce::String& address)
{
    if (! address.startsWith ("https://") || address.length() <= 8)
        return false;

    for (auto character : address)
        if (character <= 0x20 || character == 0x7f || juce::String ("\"'`$\\<>").containsChar (character))
            return false;

    return true;
}

bool ExternalLauncher::openWebAddress (const juce::String& address)
{
    return isSafeWebAddress (address) && launch (address);
}

bool ExternalLauncher::openFolder (const juce::File& folder)
{
    return folder.isDirectory() && launch (folder.getFullPathName());
}

bool ExternalLauncher::launch (const juce::String& argument)
{
    juce::ChildProcess process;
    return process.start (juce::StringArray { "xdg-open", argument }, 0);
}
