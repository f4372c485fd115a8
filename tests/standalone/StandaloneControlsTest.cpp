#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "JackProbe.h"
#include "JackServer.h"
#include "VontraLegacyUpdatedEditor.h"
#include "VontraLegacyUpdatedProcessor.h"
#include "VontraStandaloneFilterWindow.h"
#include "support/ComponentSearch.h"
#include "support/StandaloneTesting.h"
#include "support/TemporaryHome.h"
#include "support/TolerateXErrors.h"
#include "support/WrapperTypeScope.h"

#include <cmath>

namespace
{
    constexpr int serverTimeoutMs = 60000;
    constexpr int sampleRate = 48000;

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return StandaloneTesting::waitUntil (condition, timeoutMs);
    }

    /** The share of samples that carry sound. */
    double soundingShare (const std::vector<float>& samples)
    {
        const auto sounding = std::count_if (samples.begin(), samples.end(), [] (float s) { return std::abs (s) > 1.0e-4f; });
        return samples.empty() ? 0.0 : (double) sounding / (double) samples.size();
    }

    constexpr int blockSize = 256;

    /** Counts the frames the audio device hands the program's callbacks. */
    struct FrameCounter : public juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            // The device adds what each callback leaves in its outputs.
            for (int channel = 0; channel < numOutputs; ++channel)
                if (outputs[channel] != nullptr)
                    juce::FloatVectorOperations::clear (outputs[channel], numSamples);
            frames += numSamples;
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}

        std::atomic<juce::int64> frames { 0 };
    };

    /** The standalone program's window in this process, on its own JACK dummy server. */
    class StandaloneControls : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            tolerateXErrors();
            ASSERT_TRUE (probe.isConnectedToServer()) << jack.process.getLog();

            window = std::make_unique<juce::VontraStandaloneFilterWindow> ("Kestrovan", juce::Colours::black, &settings, false);
            window->setVisible (true);
            editor = findChild<VontraLegacyUpdatedEditor> (*window);
            ASSERT_NE (editor, nullptr);
        }

        void TearDown() override
        {
            window.reset();
        }

        juce::AudioDeviceManager& devices() { return window->getDeviceManager(); }

        /** Opens the settings window and chooses JACK and its buffer size there, as a user does. */
        void chooseJackInTheSettingsWindow()
        {
            editor->settingsButton.triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return editor->settingsWindow.isVisible(); }));

            auto* selector = editor->settingsWindow.getDeviceSelector();
            ASSERT_NE (selector, nullptr);
            auto* typeBox = selector->getDeviceTypeBox();
            ASSERT_NE (typeBox, nullptr) << "ALSA and JACK are both offered";

            int jackId = 0;
            for (int i = 0; i < typeBox->getNumItems(); ++i)
                if (typeBox->getItemText (i) == "JACK")
                    jackId = typeBox->getItemId (i);
            ASSERT_NE (jackId, 0);
            typeBox->setSelectedId (jackId, juce::sendNotificationSync);

            ASSERT_TRUE (pumpUntil ([&] { return devices().getCurrentAudioDevice() != nullptr
                                                 && devices().getCurrentAudioDeviceType() == "JACK"; }, serverTimeoutMs));

            auto* panel = selector->getSettingsPanel();
            ASSERT_NE (panel, nullptr);
            ASSERT_TRUE (pumpUntil ([&] { return panel->getBufferSizeBox() != nullptr; }));
            auto* bufferSizes = panel->getBufferSizeBox();
            ASSERT_GT (bufferSizes->getNumItems(), 0);
            EXPECT_EQ (bufferSizes->getItemText (0), "256 samples (5.3 ms)");
            bufferSizes->setSelectedId (bufferSizes->getItemId (0), juce::sendNotificationSync);
            EXPECT_EQ (devices().getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 256);
            ASSERT_TRUE (pumpUntil ([&] { return probe.portExists ("Kestrovan:in_1") && probe.portExists ("Kestrovan:out_1"); },
                                    serverTimeoutMs));
        }

        TemporaryHome home;
        JackServer jack { home.getHome().getChildFile ("jackd.log") };
        JackProbe probe { jack.name, serverTimeoutMs };
        WrapperTypeScope standalone { juce::AudioProcessor::wrapperType_Standalone };
        juce::PropertiesFile settings { home.getConfig().getChildFile ("Kestrovan.settings"), StandaloneTesting::settingsOptions() };
        std::unique_ptr<juce::VontraStandaloneFilterWindow> window;
        VontraLegacyUpdatedEditor* editor = nullptr;
    };
}

TEST_F (StandaloneControls, DevicesChosenInTheSettingsWindowCarryTheMetronomeOverTheMutedInput)
{
    chooseJackInTheSettingsWindow();
    EXPECT_TRUE (WidgetTestSupport::saveScreenshot (*editor, "standalone-settings-window.png"));
    editor->closeAllPopups();

    ASSERT_TRUE (probe.connect ("Kestrovan:in_1", "Kestrovan:out_1"));

    // Muted input and no metronome: nothing comes out.
    editor->settingsWindow.getMuteToggle().setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return window->getPluginHolder()->muteInput.load(); }));
    EXPECT_LT (soundingShare (probe.record (sampleRate / 2, serverTimeoutMs)), 0.01);

    // The metronome clicks through the muted input: sound only at the clicks.
    editor->metronomeButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor->metronomeIndicator.isVisible(); }));
    const auto clicks = probe.record (sampleRate, serverTimeoutMs);
    EXPECT_GT (soundingShare (clicks), 0.01);
    EXPECT_LT (soundingShare (clicks), 0.5);

    // Unmuted, the guitar plays all the time.
    editor->settingsWindow.getMuteToggle().setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (window->getPluginHolder()->shouldMuteInput.getValue());
    ASSERT_TRUE (pumpUntil ([&] { return ! window->getPluginHolder()->muteInput.load(); }));
    EXPECT_GT (soundingShare (probe.record (sampleRate, serverTimeoutMs)), 0.9);

    pumpUntil ([] { return false; }, 300);   // a beat or so for the indicator
    EXPECT_TRUE (WidgetTestSupport::saveScreenshot (*editor, "standalone-metronome-and-recorder.png"));
    editor->metronomeButton.triggerClick();
}

TEST_F (StandaloneControls, ATakeRecordedAndNamedIsSavedAsAWavOfItsLength)
{
    chooseJackInTheSettingsWindow();
    editor->closeAllPopups();
    ASSERT_TRUE (probe.connect ("Kestrovan:in_1", "Kestrovan:out_1"));
    editor->settingsWindow.getMuteToggle().setToggleState (false, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return ! window->getPluginHolder()->muteInput.load(); }));

    // The take must hold every frame the program's audio callback is given while
    // it runs: a JACK server under load may skip whole periods, which nothing in
    // the program can record, so the device's frames are counted, not the time.
    FrameCounter deviceFrames;
    devices().addAudioCallback (&deviceFrames);
    const auto& recorder = dynamic_cast<VontraLegacyUpdatedProcessor&> (*window->getAudioProcessor()).recorder;

    const auto framesBeforeStart = deviceFrames.frames.load();
    editor->startRecordingButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor->recordingIndicator.isVisible(); }));
    ASSERT_TRUE (recorder.isRecording());
    const auto framesWhenStarted = deviceFrames.frames.load();
    EXPECT_FALSE (editor->recordingFolderButton.isEnabled());

    // One second of the device's own frames passes while the take runs.
    ASSERT_TRUE (pumpUntil ([&] { return deviceFrames.frames.load() >= framesWhenStarted + sampleRate; }, serverTimeoutMs));
    const auto framesBeforeStop = deviceFrames.frames.load();
    editor->stopRecordingButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! recorder.isRecording(); }));
    const auto framesWhenStopped = deviceFrames.frames.load();
    devices().removeAudioCallback (&deviceFrames);

    ASSERT_TRUE (pumpUntil ([&] { return editor->recordingPopup.isVisible(); }));
    EXPECT_FALSE (editor->startRecordingButton.isEnabled()) << "until the take is named or dropped";

    auto& field = editor->recordingPopup.getFileNameField();
    field.setText ("jam", true);
    pumpUntil ([&] { return editor->recordingPopup.getSaveButton().isEnabled(); });
    editor->recordingPopup.getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! editor->recordingPopup.isVisible(); }));
    EXPECT_TRUE (editor->startRecordingButton.isEnabled());

    const auto saved = home.getDocuments().getChildFile ("Vontra DSP/Kestrovan/Recordings/jam.wav");
    ASSERT_TRUE (saved.existsAsFile());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (saved.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, (double) sampleRate);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    // The take starts and ends with the block the device is in when the clicks
    // land: it holds the frames the device gave between the clicks, give or take
    // the block in progress at each click.
    EXPECT_GE (reader->lengthInSamples, framesBeforeStop - framesWhenStarted - blockSize)
        << recorder.getNumDroppedBlocks() << " blocks dropped: the recording thread fell behind";
    EXPECT_LE (reader->lengthInSamples, framesWhenStopped - framesBeforeStart + blockSize);
    EXPECT_EQ (recorder.getNumDroppedBlocks(), 0);

    juce::AudioBuffer<float> take (1, (int) reader->lengthInSamples);
    reader->read (&take, 0, take.getNumSamples(), 0, true, false);
    EXPECT_GT (take.getRMSLevel (0, 0, take.getNumSamples()), 0.01f) << "the take holds the guitar";
}
