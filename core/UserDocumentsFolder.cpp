#include "UserDocumentsFolder.h"

#include "XdgUserFolders.h"

namespace
{
    juce::String withHomeExpanded (const juce::String& path)
    {
        const juce::String home ("$HOME");
        if (path == home || path.startsWith (home + "/"))
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()
                   + path.substring (home.length());
        return path;
    }
}

juce::File UserDocumentsFolder::get()
{
    const auto fromEnvironment = withHomeExpanded (juce::SystemStats::getEnvironmentVariable ("XDG_DOCUMENTS_DIR", {}));

    if (juce::File::isAbsolutePath (fromEnvironment))
        return juce::File (fromEnvironment);

    return XdgUserFolders::documents();
}
