#include "support/TemporaryHome.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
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

    // Removed with the C library: JUCE's own listing of a folder overruns its
    // buffer on a name that is not valid UTF-8, and tests leave such names.
    ::nftw (home.getFullPathName().toRawUTF8(), [] (const char* path, const struct stat*, int, struct FTW*)
    {
        ::remove (path);
        return 0; // what cannot be removed stays; the rest still goes
    }, 16, FTW_DEPTH | FTW_PHYS);
}

bool TemporaryHome::writeMidiMap (const juce::String& attributes) const
{
    const auto file = getMidiMapFile();
    return file.getParentDirectory().createDirectory()
        && file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Kestrovan_MidiMap " + attributes + "/>\n");
}

std::optional<juce::String> TemporaryHome::midiMapKey (const juce::String& target) const
{
    const auto xml = juce::parseXML (getMidiMapFile());
    if (xml == nullptr || ! xml->hasAttribute (target))
        return std::nullopt;
    return xml->getStringAttribute (target);
}
