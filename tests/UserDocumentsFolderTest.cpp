#include <gtest/gtest.h>

#include "MidiMapManager.h"
#include "Processor.h"
#include "RecordingFileManager.h"
#include "SharedPresetList.h"
#include "UserDocumentsFolder.h"
#include "XdgUserFolders.h"
#include "VontraStandalonePluginHolder.h"
#include "support/StandaloneTesting.h"
#include "support/TemporaryHome.h"
#include "support/WrapperTypeScope.h"

#include <thread>
#include <vector>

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

TEST (XdgUserFolders, AnUnreadableUserDirsFileIsReportedOncePerProcessWithItsReasonFirst)
{
    TemporaryHome home;
    const auto userDirs = XdgUserFolders::userDirsFile();
    ASSERT_TRUE (userDirs.replaceWithText (juce::String::repeatedString ("# a comment that goes on\n",
                                                                         (int) XdgUserFolders::maximumFileBytes / 10)));

    // A start looks the folders up many times, on more than one thread.
    ::testing::internal::CaptureStderr();
    std::vector<std::thread> lookUps;
    for (int i = 0; i < 4; ++i)
        lookUps.emplace_back ([&home]
        {
            for (int n = 0; n < 4; ++n)
            {
                EXPECT_EQ (XdgUserFolders::documents(), home.getDocuments());
                EXPECT_EQ (XdgUserFolders::applicationData(), home.getConfig());
            }
        });
    for (auto& lookUp : lookUps)
        lookUp.join();

    auto lines = juce::StringArray::fromLines (juce::String (::testing::internal::GetCapturedStderr()));
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].startsWith ("The file is larger than ")) << lines[0];
    EXPECT_TRUE (lines[0].contains ("user-dirs.dirs")) << lines[0];
}
