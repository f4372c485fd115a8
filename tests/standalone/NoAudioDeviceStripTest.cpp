#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "AudioDeviceSettingsPanel.h"
#include "JackServer.h"
#include "VontraDeviceSelector.h"
#include "VontraLegacyUpdatedEditor.h"
#include "VontraStandaloneFilterWindow.h"
#include "support/ComponentSearch.h"
#include "support/PrivateDisplay.h"
#include "support/StandaloneTesting.h"
#include "support/TemporaryHome.h"
#include "support/TolerateXErrors.h"
#include "support/WrapperTypeScope.h"

namespace
{
    // Time-outs only bound a hang; every wait polls for its condition.
    constexpr int serverTimeoutMs = 60000;

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = serverTimeoutMs)
    {
        return StandaloneTesting::waitUntil (condition, timeoutMs);
    }

    /** The standalone program's window in this process, on an X server of the
        test's own with a window manager, playing through a JACK server of its
        own with the input not muted: the strip above the editor shows only
        when no audio device runs. */
    class NoAudioDeviceStrip : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (PrivateDisplay::useForThisProgram()) << "Xvfb did not start";
            ASSERT_TRUE (PrivateDisplay::startWindowManager()) << "openbox did not start";
            tolerateXErrors();
            ASSERT_TRUE (pumpUntil ([&] { return JackServer::answers (jack->name); })) << jack->process.getLog();

            settings.setValue ("shouldMuteInput", false);
            window = std::make_unique<juce::VontraStandaloneFilterWindow> ("Kestrovan", juce::Colours::black, &settings, false);
            window->setVisible (true);
            editor = findChild<VontraLegacyUpdatedEditor> (*window);
            ASSERT_NE (editor, nullptr);
            strip = findChild<juce::Label> (*window, [] (juce::Label& label) { return label.getName() == "notification"; });
            ASSERT_NE (strip, nullptr);
        }

        void TearDown() override
        {
            window.reset();
        }

        bool deviceRuns() const
        {
            auto* device = window->getDeviceManager().getCurrentAudioDevice();
            return device != nullptr && device->isOpen() && device->isPlaying();
        }

        bool stripSaysNoDevice() const
        {
            return strip->isShowing()
                && strip->getText() == juce::VontraStandalonePluginHolder::getNoAudioDeviceMessage();
        }

        /** Chooses the output device in the settings window, as a user does. */
        void chooseOutputInTheSettingsWindow (const juce::String& name)
        {
            editor->settingsButton.triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return editor->settingsWindow.isVisible(); }));
            auto* selector = editor->settingsWindow.getDeviceSelector();
            ASSERT_NE (selector, nullptr);
            auto* panel = selector->getSettingsPanel();
            ASSERT_NE (panel, nullptr);

            int id = 0;
            ASSERT_TRUE (pumpUntil ([&]
            {
                auto* outputs = panel->getOutputDeviceBox();
                for (int i = 0; outputs != nullptr && i < outputs->getNumItems(); ++i)
                    if (outputs->getItemText (i) == name)
                        id = outputs->getItemId (i);
                return id > 0;
            })) << "the settings window never offered " << name;

            panel->getOutputDeviceBox()->setSelectedId (id, juce::sendNotificationSync);
            editor->closeAllPopups();
        }

        TemporaryHome home;
        std::unique_ptr<JackServer> jack = std::make_unique<JackServer> (home.getHome().getChildFile ("jackd.log"));
        WrapperTypeScope standalone { juce::AudioProcessor::wrapperType_Standalone };
        juce::PropertiesFile settings { home.getConfig().getChildFile ("Kestrovan.settings"), StandaloneTesting::settingsOptions() };
        std::unique_ptr<juce::VontraStandaloneFilterWindow> window;
        VontraLegacyUpdatedEditor* editor = nullptr;
        juce::Label* strip = nullptr;
    };
}

TEST_F (NoAudioDeviceStrip, ShowsWhileTheJackServerIsGoneAndGoesOnceADeviceRunsAgain)
{
    ASSERT_TRUE (pumpUntil ([&] { return deviceRuns(); })) << "the program never played through JACK";
    ASSERT_TRUE (pumpUntil ([&] { return ! strip->isShowing(); })) << strip->getText();
    const auto playingHeight = window->getHeight();

    // The server stops while the program plays: the program is silent, and says so.
    const auto serverName = jack->name;
    jack->process.kill();
    EXPECT_TRUE (pumpUntil ([&] { return stripSaysNoDevice(); }, 10000))
        << "strip shown: " << (int) strip->isShowing() << ", text: " << strip->getText();
    EXPECT_FALSE (deviceRuns());
    EXPECT_GT (window->getHeight(), playingHeight) << "the strip sits above the editor, which keeps its size";
    EXPECT_TRUE (WidgetTestSupport::saveScreenshot (*window, "standalone-no-audio-device.png"));

    // The server comes back and the player chooses its device again: the strip goes.
    ProgramProcess restarted (JackServer::commandLine (serverName),
                              home.getHome().getChildFile ("jackd-again.log"));
    ASSERT_TRUE (pumpUntil ([&] { return JackServer::answers (serverName); })) << restarted.getLog();
    ASSERT_NO_FATAL_FAILURE (chooseOutputInTheSettingsWindow ("system"));

    EXPECT_TRUE (pumpUntil ([&] { return deviceRuns(); }));
    EXPECT_TRUE (pumpUntil ([&] { return ! strip->isShowing(); }, 10000)) << strip->getText();
    EXPECT_EQ (window->getHeight(), playingHeight);

    window.reset();
    restarted.kill();
}
