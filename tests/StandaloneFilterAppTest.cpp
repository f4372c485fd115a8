#include <gtest/gtest.h>

#include "VontraStandaloneFilterApp.h"
#include "support/TemporaryHome.h"
#include "support/WrapperTypeScope.h"

#include <dlfcn.h>

namespace
{
    void ignoreXErrorsAsTheProgramDoes()
    {
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW))
            if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });
    }

    bool quitRequested()
    {
        return juce::MessageManager::getInstance()->hasStopMessageBeenSent();
    }

    class StandaloneFilterAppTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ignoreXErrorsAsTheProgramDoes(); }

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

TEST_F (StandaloneFilterAppTest, SystemQuitClosesOpenDialogsFirstAndSavesTheStateEachTime)
{
    juce::VontraStandaloneFilterApp app;
    app.initialise ({});
    ASSERT_NE (app.mainWindow, nullptr);
    EXPECT_TRUE (app.mainWindow->isVisible());

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Busy", "An open dialog");
    ASSERT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    app.systemRequestedQuit();
    EXPECT_TRUE (app.appProperties.getUserSettings()->containsKey ("filterState"));
    EXPECT_FALSE (quitRequested());

    // The dialog goes, and the quit goes ahead on the retry about 100 ms later.
    app.appProperties.getUserSettings()->removeValue ("filterState");
    for (int attempt = 0; attempt < 500 && ! quitRequested(); ++attempt)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_TRUE (quitRequested());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (app.appProperties.getUserSettings()->containsKey ("filterState"));

    app.shutdown();
    EXPECT_EQ (app.mainWindow, nullptr);

    juce::PropertiesFile written (settingsFile(), juce::PropertiesFile::Options());
    for (const auto* key : { "audioSetup", "shouldMuteInput", "filterState", "windowX", "windowY" })
        EXPECT_TRUE (written.containsKey (key)) << key;
}
