#include <gtest/gtest.h>

#include "MidiMapManager.h"
#include "Processor.h"
#include "RecordingFileManager.h"
#include "SharedPresetList.h"
#include "UserDocumentsFolder.h"
#include "VontraStandalonePluginHolder.h"
#include "support/StandaloneTesting.h"
#include "support/TemporaryHome.h"
#include "support/WrapperTypeScope.h"

namespace
{
    /** The folder JUCE finds without the variable: the XDG user-dirs file, or ~/Documents. */
    juce::File juceDefault() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }
}

TEST (UserDocumentsFolder, FollowsXdgDocumentsDirWithALeadingHomeExpanded)
{
    TemporaryHome home;
    const auto homePath = home.getHome().getFullPathName();

    struct Case { const char* variable; juce::File expected; };
    const Case cases[] = {
        { "$HOME/Docs", home.getHome().getChildFile ("Docs") },
        { "$HOME", home.getHome() },
        { "/srv/shared/documents", juce::File ("/srv/shared/documents") },
        { "$HOMEWORK/Docs", juceDefault() },
        { "Docs", juceDefault() },
        { "", juceDefault() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.variable);
        setenv ("XDG_DOCUMENTS_DIR", c.variable, 1);
        EXPECT_EQ (UserDocumentsFolder::get().getFullPathName(), c.expected.getFullPathName());
    }
}

// XDG_DOCUMENTS_DIR='$HOME/Docs' once put the presets in ~/Docs and the MIDI map
// and the state-file dialog elsewhere.
TEST (UserDocumentsFolder, PresetsRecordingsMidiMapAndStateFilesAllLiveInTheOneFolder)
{
    TemporaryHome home;
    setenv ("XDG_DOCUMENTS_DIR", "$HOME/Docs", 1);
    const auto productFolder = home.getHome().getChildFile ("Docs").getChildFile ("Vontra DSP").getChildFile ("Kestrovan");

    {
        WrapperTypeScope plugin { juce::AudioProcessor::wrapperType_VST3 };
        Processor processor;
        ASSERT_TRUE (processor.presetManager.savePresetAs ("Lead").wasOk());
    }
    EXPECT_EQ (SharedPresetList::getPresetsFolder().getFullPathName(), productFolder.getChildFile ("Presets").getFullPathName());
    EXPECT_TRUE (productFolder.getChildFile ("Presets").getChildFile ("Lead.xml").existsAsFile());

    EXPECT_EQ (RecordingFileManager().getRecordingsFolder().getFullPathName(),
               productFolder.getChildFile ("Recordings").getFullPathName());

    MidiMapManager map;
    EXPECT_EQ (map.getMapFile().getFullPathName(), productFolder.getChildFile ("MidiMap.xml").getFullPathName());
    EXPECT_TRUE (productFolder.getChildFile ("MidiMap.xml").existsAsFile());

    WrapperTypeScope standalone { juce::AudioProcessor::wrapperType_Standalone };
    juce::PropertiesFile settings (home.getConfig().getChildFile ("Kestrovan.settings"), StandaloneTesting::settingsOptions());
    juce::VontraStandalonePluginHolder holder (&settings, false);
    EXPECT_EQ (holder.getLastFile().getFullPathName(), home.getHome().getChildFile ("Docs").getFullPathName());
}
