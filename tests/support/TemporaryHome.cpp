#include "support/TemporaryHome.h"

#include <cstdlib>
#include <string>

namespace
{
    /** A new folder that no other test process can be given at the same time
        (a check for a free name followed by creating it would race). */
    juce::File makeUniqueFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("kestrovan-home-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
            std::abort();
        return juce::File (pattern);
    }
}

TemporaryHome::TemporaryHome()
    : home (makeUniqueFolder()),
      previousHome (juce::SystemStats::getEnvironmentVariable ("HOME", {})),
      previousConfig (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {})),
      previousDocuments (juce::SystemStats::getEnvironmentVariable ("XDG_DOCUMENTS_DIR", {}))
{
    home.getChildFile ("Documents").createDirectory();
    home.getChildFile (".config").createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CACHE_HOME");
}

TemporaryHome::~TemporaryHome()
{
    // Later tests of the same run find the folders of the run's own home again.
    const auto restore = [] (const char* name, const juce::String& value)
    {
        if (value.isNotEmpty())
            setenv (name, value.toRawUTF8(), 1);
        else
            unsetenv (name);
    };

    restore ("HOME", previousHome);
    restore ("XDG_CONFIG_HOME", previousConfig);
    restore ("XDG_DOCUMENTS_DIR", previousDocuments);
    home.deleteRecursively();
}

bool TemporaryHome::writeMidiMap (const juce::String& attributes) const
{
    const auto file = getDocuments().getChildFile ("Vontra DSP/Kestrovan/MidiMap.xml");
    return file.getParentDirectory().createDirectory()
        && file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Kestrovan_MidiMap " + attributes + "/>\n");
}
