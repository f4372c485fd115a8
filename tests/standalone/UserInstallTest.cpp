#include <gtest/gtest.h>

#include "support/TemporaryHome.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
    constexpr int scriptTimeoutMs = 120000;
    const juce::File sourceDir { KESTROVAN_SOURCE_DIR };

    /** Runs one of the project's scripts for the user of the temporary HOME; its exit code and output. */
    std::pair<int, juce::String> runScript (const juce::String& name, const juce::StringArray& arguments = {})
    {
        juce::StringArray command { sourceDir.getChildFile ("scripts").getChildFile (name).getFullPathName() };
        command.addArray (arguments);

        juce::ChildProcess script;
        if (! script.start (command))
            return { -1, "could not start " + name };

        const auto output = script.readAllProcessOutput();
        if (! script.waitForProcessToFinish (scriptTimeoutMs))
            return { -1, "no end: " + output };

        return { (int) script.getExitCode(), output };
    }

    /** Sets the PATH that the scripts started meanwhile see, and puts the old one back. */
    class ScopedPath
    {
    public:
        explicit ScopedPath (const juce::String& path)
        {
            if (const auto* old = std::getenv ("PATH"))
                previous = old;
            setenv ("PATH", path.toRawUTF8(), 1);
        }

        ~ScopedPath() { setenv ("PATH", previous.toRawUTF8(), 1); }

    private:
        juce::String previous;
    };

    struct InstalledFile
    {
        juce::String path;
        bool executable;
    };

    const InstalledFile installedFiles[] {
        { ".vst3/Kestrovan.vst3/Contents/x86_64-linux/Kestrovan.so", false },
        { ".local/bin/kestrovan", true },
        { ".local/share/applications/kestrovan.desktop", false },
        { ".local/share/icons/hicolor/128x128/apps/kestrovan.png", false },
        { ".local/share/icons/hicolor/512x512/apps/kestrovan.png", false },
    };
}

TEST (UserInstall, PutsThePluginAndTheProgramInTheUsersFoldersAndTakesThemAway)
{
    // The install looks for the build in the source tree's build folder.
    if (juce::File (KESTROVAN_BINARY_DIR) != sourceDir.getChildFile ("build"))
        GTEST_SKIP() << "built outside the source tree's build folder";

    TemporaryHome home;
    const auto [installed, installLog] = runScript ("install-user.sh", { "--no-build" });
    ASSERT_EQ (installed, 0) << installLog;

    for (const auto& file : installedFiles)
    {
        const auto target = home.getHome().getChildFile (file.path);
        EXPECT_TRUE (target.existsAsFile()) << file.path;
        if (file.executable)
        {
            EXPECT_EQ (access (target.getFullPathName().toRawUTF8(), X_OK), 0) << file.path;
        }
    }

    // The menu entry starts the installed program.
    const auto entry = home.getHome().getChildFile (".local/share/applications/kestrovan.desktop").loadFileAsString();
    EXPECT_TRUE (entry.contains ("Exec=\"" + home.getHome().getChildFile (".local/bin/kestrovan").getFullPathName() + "\""))
        << entry;
    EXPECT_TRUE (entry.contains ("Icon=kestrovan"));
    EXPECT_EQ (home.getHome().getChildFile (".local/bin/kestrovan").getSize(),
               juce::File (KESTROVAN_STANDALONE_PATH).getSize());

    // What the program wrote stays unless asked for.
    const auto settingsFolder = home.getConfig().getChildFile ("Vontra DSP/Kestrovan");
    const auto presets = home.getDocuments().getChildFile ("Vontra DSP/Kestrovan/Presets");
    ASSERT_TRUE (settingsFolder.createDirectory() && presets.createDirectory());
    ASSERT_TRUE (settingsFolder.getChildFile ("Kestrovan.settings").replaceWithText ("<PROPERTIES/>"));
    ASSERT_TRUE (presets.getChildFile ("Lead.xml").replaceWithText ("preset"));

    const auto [removed, removeLog] = runScript ("uninstall-user.sh");
    ASSERT_EQ (removed, 0) << removeLog;
    for (const auto& file : installedFiles)
        EXPECT_FALSE (home.getHome().getChildFile (file.path).exists()) << file.path;
    EXPECT_FALSE (home.getHome().getChildFile (".vst3/Kestrovan.vst3").exists());
    EXPECT_TRUE (settingsFolder.getChildFile ("Kestrovan.settings").existsAsFile());
    EXPECT_TRUE (presets.getChildFile ("Lead.xml").existsAsFile());

    const auto [purged, purgeLog] = runScript ("uninstall-user.sh", { "--settings", "--documents" });
    ASSERT_EQ (purged, 0) << purgeLog;
    EXPECT_FALSE (home.getConfig().getChildFile ("Vontra DSP").exists());
    EXPECT_FALSE (home.getDocuments().getChildFile ("Vontra DSP").exists());
}

TEST (UserInstall, SaysWhenTheProgramsFolderIsNotOnThePathYet)
{
    if (juce::File (KESTROVAN_BINARY_DIR) != sourceDir.getChildFile ("build"))
        GTEST_SKIP() << "built outside the source tree's build folder";

    TemporaryHome home;
    const auto binDir = home.getHome().getChildFile (".local/bin").getFullPathName();
    const juce::String systemPath { "/usr/local/bin:/usr/bin:/bin" };

    struct Case
    {
        juce::String path;
        bool toldToLogInAgain;
    };

    // Right after the first install the login's PATH lacks the folder.
    const Case cases[] {
        { systemPath, true },
        { binDir + ":" + systemPath, false },
        { systemPath + ":" + binDir + "/", false },
    };

    for (const auto& c : cases)
    {
        const ScopedPath path (c.path);
        const auto [installed, installLog] = runScript ("install-user.sh", { "--no-build" });
        ASSERT_EQ (installed, 0) << installLog;
        EXPECT_EQ (installLog.contains (binDir + " is not on your PATH yet: log out and in again"), c.toldToLogInAgain)
            << c.path << "\n" << installLog;
    }

    ASSERT_EQ (runScript ("uninstall-user.sh").first, 0);
}
