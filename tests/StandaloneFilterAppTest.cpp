#include <gtest/gtest.h>

#include "VontraStandaloneFilterApp.h"
#include "support/TemporaryHome.h"
#include "support/TolerateXErrors.h"
#include "support/WrapperTypeScope.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    bool quitRequested()
    {
        return juce::MessageManager::getInstance()->hasStopMessageBeenSent();
    }

    class StandaloneFilterAppTest : public ::testing::Test
    {
    protected:
        void SetUp() override { tolerateXErrors(); }

        juce::File settingsFile() const
        {
            return home.getConfig().getChildFile ("Vontra DSP").getChildFile ("Kestrovan").getChildFile ("Kestrovan.settings");
        }

        TemporaryHome home;
        WrapperTypeScope undefined { juce::AudioProcessor::wrapperType_Undefined };
    };
}

TEST_F (StandaloneFilterAppTest, IsTheSingleInstanceStandaloneProgramWithItsSettingsInTheProductFolder)
{
    juce::VontraStandaloneFilterApp app;

    EXPECT_EQ (juce::PluginHostType::jucePlugInClientCurrentWrapperType, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_EQ (app.getApplicationName(), "Kestrovan");
    EXPECT_EQ (app.getApplicationVersion(), "0.9.5");
    EXPECT_FALSE (app.moreThanOneInstanceAllowed());
    EXPECT_EQ (app.appProperties.getUserSettings()->getFile(), settingsFile());
}

namespace
{
    /** Runs the program's start, a system quit with a dialog open, and its shut-down;
        ends the process with 0 only when everything went as it should. */
    [[noreturn]] void quitWithAnOpenDialog (const juce::File& settingsFile)
    {
        bool ok = true;
        auto check = [&ok] (bool condition, const char* what)
        {
            if (! condition)
            {
                std::fprintf (stderr, "failed: %s\n", what);
                ok = false;
            }
        };

        {
            juce::VontraStandaloneFilterApp app;
            app.initialise ({});
            check (app.mainWindow != nullptr && app.mainWindow->isVisible(), "main window shown");

            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Busy", "An open dialog");
            check (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0, "dialog open");

            app.systemRequestedQuit();
            auto& settings = *app.appProperties.getUserSettings();
            check (settings.containsKey ("filterState"), "state saved at the first request");
            check (! quitRequested(), "no quit while the dialog is open");

            // The dialog goes, and the quit goes ahead on the retry about 100 ms later.
            settings.removeValue ("filterState");
            for (int attempt = 0; attempt < 500 && ! quitRequested(); ++attempt)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

            check (quitRequested(), "quit after the retry");
            check (juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0, "dialog closed");
            check (settings.containsKey ("filterState"), "state saved again on the retry");

            app.shutdown();
            check (app.mainWindow == nullptr, "main window deleted at shut-down");
        }

        juce::PropertiesFile written (settingsFile, juce::PropertiesFile::Options());
        for (const auto* key : { "audioSetup", "shouldMuteInput", "filterState", "windowX", "windowY" })
            check (written.containsKey (key), key);

        std::fflush (stderr);
        std::_Exit (ok ? 0 : 1);
    }
}

TEST_F (StandaloneFilterAppTest, SystemQuitClosesOpenDialogsFirstAndSavesTheStateEachTime)
{
    // A requested quit ends the message loop of its process for good: run it in one of its own.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (quitWithAnOpenDialog (settingsFile()), ::testing::ExitedWithCode (0), "");
}

namespace
{
    /** The 40 bytes on which JUCE's properties-file loader dereferenced a null pointer at every start. */
    const juce::MemoryBlock truncatedSettings { "<PROPERTIES><VALUE name=\"f\"><D>p<E><E></", 40 };
}

TEST_F (StandaloneFilterAppTest, AnUnreadableSettingsFileIsSetAsideAndTheProgramStartsWithDefaults)
{
    const auto file = settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    for (const auto* setAside : { "Kestrovan.settings.unreadable", "Kestrovan.settings.unreadable-2" })
    {
        SCOPED_TRACE (setAside);
        ASSERT_TRUE (file.replaceWithData (truncatedSettings.getData(), truncatedSettings.getSize()));

        juce::VontraStandaloneFilterApp app;
        auto* settings = app.appProperties.getUserSettings();
        ASSERT_NE (settings, nullptr);
        EXPECT_EQ (settings->getFile(), file);
        EXPECT_EQ (settings->getAllProperties().size(), 0);

        // Kept for the user, beside the file, exactly as it was.
        juce::MemoryBlock kept;
        ASSERT_TRUE (file.getSiblingFile (setAside).loadFileAsData (kept));
        EXPECT_EQ (kept, truncatedSettings);
        EXPECT_TRUE (app.getSettingsNotice().contains (setAside)) << app.getSettingsNotice();

        // The program goes on storing its settings in the usual place.
        settings->setValue ("windowX", 12);
        ASSERT_TRUE (settings->save());
        EXPECT_EQ (juce::PropertiesFile (file, juce::PropertiesFile::Options()).getIntValue ("windowX"), 12);
    }

    // A file that reads is left alone and nothing is said.
    juce::VontraStandaloneFilterApp app;
    EXPECT_TRUE (app.getSettingsNotice().isEmpty());
    EXPECT_EQ (app.appProperties.getUserSettings()->getIntValue ("windowX"), 12);
}

namespace
{
    /** Starts the program on the damaged settings file; ends the process with 0
        only when it comes up and tells the user. */
    [[noreturn]] void startWithUnreadableSettings (const juce::File& settingsFile)
    {
        settingsFile.getParentDirectory().createDirectory();
        settingsFile.replaceWithData (truncatedSettings.getData(), truncatedSettings.getSize());

        bool ok = true;
        {
            juce::VontraStandaloneFilterApp app;
            app.initialise ({});
            ok = app.mainWindow != nullptr && app.mainWindow->isVisible()
              && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1;

            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            app.shutdown();
        }

        std::fflush (stderr);
        std::_Exit (ok ? 0 : 1);
    }
}

TEST_F (StandaloneFilterAppTest, AStartOnAnUnreadableSettingsFileSaysSo)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (startWithUnreadableSettings (settingsFile()), ::testing::ExitedWithCode (0), "could not be read");
}
