#include <gtest/gtest.h>

#include "JackServer.h"
#include "VontraDeviceSelector.h"
#include "VontraStandaloneLookAndFeel.h"
#include "support/StandaloneTesting.h"
#include "support/TemporaryHome.h"
#include "support/TolerateXErrors.h"

namespace
{
    // Time-outs only bound a hang; every wait polls for its condition.
    constexpr int serverTimeoutMs = 60000;

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = serverTimeoutMs)
    {
        return StandaloneTesting::waitUntil (condition, timeoutMs);
    }

    int itemIdWithText (const juce::ComboBox& box, const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                return box.getItemId (i);

        return 0;
    }

    /** The device selector as the settings window lays it out, on a device
        manager that plays through the test's JACK server. */
    class AudioSettingsOnJack : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            tolerateXErrors();
            ASSERT_TRUE (pumpUntil ([&] { return JackServer::answers (jack->name); })) << jack->process.getLog();

            manager.initialise (2, 2, nullptr, false);
            manager.setCurrentAudioDeviceType ("JACK", true);
            auto setup = manager.getAudioDeviceSetup();
            setup.inputDeviceName = setup.outputDeviceName = "system";
            ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), juce::String());
            ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);

            selector = std::make_unique<VontraDeviceSelector> (manager, 0, 2, 0, 2, true, true, false, false);
            window.setLookAndFeel (&lookAndFeel);
            window.setSize (600, 520);
            window.addAndMakeVisible (*selector);
            selector->rowHeight = 24.0f;
            selector->labelFontHeight = 15.0f;
            selector->labelWidth = 120.0f;
            selector->rowGap = 12.0f;
            selector->controlX = 150.0f;
            selector->labelX = 24.0f;
            selector->setFloatBounds (0.0f, 40.0f, 600.0f, 460.0f);

            panel = selector->getSettingsPanel();
            ASSERT_NE (panel, nullptr);
        }

        void TearDown() override
        {
            selector = nullptr;
            window.setLookAndFeel (nullptr);
            manager.closeAudioDevice();
        }

        juce::String shownBufferSize() const
        {
            return panel->getBufferSizeBox() != nullptr ? panel->getBufferSizeBox()->getText() : juce::String();
        }

        juce::String shownSampleRate() const
        {
            return panel->getSampleRateBox() != nullptr ? panel->getSampleRateBox()->getText() : juce::String();
        }

        /** Runs a JACK tool against the test's server and waits for it to end. */
        static bool runJackTool (const juce::StringArray& arguments)
        {
            juce::ChildProcess tool;
            return tool.start (arguments, 0) && tool.waitForProcessToFinish (serverTimeoutMs) && tool.getExitCode() == 0;
        }

        TemporaryHome home;
        std::unique_ptr<JackServer> jack = std::make_unique<JackServer> (home.getHome().getChildFile ("jackd.log"));
        juce::AudioDeviceManager manager;
        VontraStandaloneLookAndFeel lookAndFeel;
        juce::Component window;
        std::unique_ptr<VontraDeviceSelector> selector;
        AudioDeviceSettingsPanel* panel = nullptr;
    };
}

TEST_F (AudioSettingsOnJack, TheBufferSizeShownFollowsTheServer)
{
    EXPECT_EQ (shownSampleRate(), "48000 Hz");
    EXPECT_EQ (shownBufferSize(), "256 samples (5.3 ms)");

    ASSERT_TRUE (runJackTool ({ "jack_bufsize", "512" }));
    EXPECT_TRUE (pumpUntil ([&] { return shownBufferSize() == "512 samples (10.7 ms)"; }, 10000)) << shownBufferSize();
    EXPECT_EQ (manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 512);
}

TEST_F (AudioSettingsOnJack, AServerThatDiedShowsNoDeviceAndOnceBackIsChosenAgainInOneStep)
{
    const auto serverName = jack->name;
    auto* outputs = panel->getOutputDeviceBox();
    auto* inputs = panel->getInputDeviceBox();
    ASSERT_NE (outputs, nullptr);
    ASSERT_NE (inputs, nullptr);
    EXPECT_EQ (outputs->getText(), "system");

    // The server goes: the panel says that no device plays, rather than "0 Hz"
    // and an empty buffer box.
    jack->process.kill();
    EXPECT_TRUE (pumpUntil ([&] { return outputs->getSelectedId() == -1 && inputs->getSelectedId() == -1; }, 10000))
        << outputs->getText() << " / " << inputs->getText();
    EXPECT_EQ (panel->getSampleRateBox(), nullptr) << shownSampleRate();
    EXPECT_EQ (panel->getBufferSizeBox(), nullptr) << shownBufferSize();
    EXPECT_EQ (outputs->getText(), "<< none >>");

    // The server comes back under its name: its device is offered again.
    ProgramProcess restarted (JackServer::commandLine (serverName),
                              home.getHome().getChildFile ("jackd-again.log"));
    ASSERT_TRUE (pumpUntil ([&] { return JackServer::answers (serverName); })) << restarted.getLog();
    ASSERT_TRUE (pumpUntil ([&] { return itemIdWithText (*outputs, "system") > 0; }, 10000));

    // Chosen once, in the output box only: input and output play again.
    outputs->setSelectedId (itemIdWithText (*outputs, "system"), juce::sendNotificationSync);

    auto* device = manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_TRUE (device->isOpen());
    EXPECT_TRUE (device->isPlaying());
    EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, "system");
    EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "system");
    // The server makes the connections in its own time; the device counts a
    // channel once its port is connected.
    EXPECT_TRUE (pumpUntil ([&] { return device->getActiveInputChannels().countNumberOfSetBits() == 2
                                         && device->getActiveOutputChannels().countNumberOfSetBits() == 2; }, 10000))
        << device->getActiveInputChannels().toString (2) << " / " << device->getActiveOutputChannels().toString (2);
    EXPECT_EQ (outputs->getText(), "system");
    EXPECT_EQ (inputs->getText(), "system");
    EXPECT_EQ (shownSampleRate(), "48000 Hz");
    EXPECT_EQ (shownBufferSize(), "256 samples (5.3 ms)");

    manager.closeAudioDevice();
    restarted.kill();
}

namespace
{
    /** Takes its time to stop when the device stops it from JACK's thread, as
        any callback may on a busy machine. */
    struct SlowToStopCallback : public juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            for (int channel = 0; channel < numOutputs; ++channel)
                if (outputs[channel] != nullptr)
                    juce::FloatVectorOperations::clear (outputs[channel], numSamples);
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}

        void audioDeviceStopped() override
        {
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                return;

            stopping = true;
            juce::Thread::sleep (500);
            stoppedToTheEnd = true;
        }

        std::atomic<bool> stopping { false }, stoppedToTheEnd { false };
    };
}

// The server's death reaches the device on a thread of JACK's, which stops the
// callbacks; closing the device meanwhile (the player picks another one) must
// let them finish, not cut them off halfway.
TEST_F (AudioSettingsOnJack, ADeviceClosedWhileTheDeadServerStopsItsCallbacksLetsThemFinish)
{
    SlowToStopCallback callback;
    manager.addAudioCallback (&callback);

    jack->process.kill();
    ASSERT_TRUE (pumpUntil ([&] { return callback.stopping.load(); }, 10000));
    manager.closeAudioDevice();

    EXPECT_TRUE (callback.stoppedToTheEnd.load());
    manager.removeAudioCallback (&callback);
}
