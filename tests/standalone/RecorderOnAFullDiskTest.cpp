#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "JackProbe.h"
#include "JackServer.h"
#include "VontraLegacyUpdatedEditor.h"
#include "VontraLegacyUpdatedProcessor.h"
#include "VontraStandaloneFilterWindow.h"
#include "support/ComponentSearch.h"
#include "support/ScopedTmpfs.h"
#include "support/StandaloneTesting.h"
#include "support/TemporaryHome.h"
#include "support/TolerateXErrors.h"
#include "support/WrapperTypeScope.h"

namespace
{
    constexpr int serverTimeoutMs = 60000;

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return StandaloneTesting::waitUntil (condition, timeoutMs);
    }

    /** The standalone program's window on a JACK dummy server, with the
        folder of its take on a file system of 128 KB (about 1.3 s of a take). */
    class RecorderOnAFullDisk : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            KESTROVAN_MOUNT_OR_SKIP (disk);
            tolerateXErrors();
            ASSERT_TRUE (probe.isConnectedToServer()) << jack.process.getLog();

            window = std::make_unique<juce::VontraStandaloneFilterWindow> ("Kestrovan", juce::Colours::black, &settings, false);
            window->setVisible (true);
            editor = findChild<VontraLegacyUpdatedEditor> (*window);
            ASSERT_NE (editor, nullptr);

            auto& devices = window->getDeviceManager();
            devices.setCurrentAudioDeviceType ("JACK", true);
            ASSERT_TRUE (pumpUntil ([&] { return devices.getCurrentAudioDevice() != nullptr
                                                 && devices.getCurrentAudioDevice()->isPlaying(); }, serverTimeoutMs));
            editor->closeAllPopups();
        }

        void TearDown() override
        {
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            window.reset();
        }

        TemporaryHome home;
        ScopedTmpfs disk { home.getConfig().getChildFile ("Vontra DSP/Kestrovan"), "128k" };
        JackServer jack { home.getHome().getChildFile ("jackd.log") };
        JackProbe probe { jack.name, serverTimeoutMs };
        WrapperTypeScope standalone { juce::AudioProcessor::wrapperType_Standalone };
        juce::PropertiesFile settings { home.getHome().getChildFile ("Kestrovan.settings"), StandaloneTesting::settingsOptions() };
        std::unique_ptr<juce::VontraStandaloneFilterWindow> window;
        VontraLegacyUpdatedEditor* editor = nullptr;
    };
}

TEST_F (RecorderOnAFullDisk, TheTakeStopsWhenTheDiskIsFullSaysWhyAndIsSavedAsIncomplete)
{
    editor->startRecordingButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return editor->recordingIndicator.isVisible(); }));

    // The device plays on; the take cannot outgrow the disk, and stops on its own.
    ASSERT_TRUE (pumpUntil ([&] { return ! editor->recordingIndicator.isVisible(); }, serverTimeoutMs))
        << "the take still runs on a full disk";
    ASSERT_TRUE (pumpUntil ([&] { return editor->recordingPopup.isVisible(); }));
    EXPECT_EQ (editor->recordingPopup.getTitle().getText(), "Save Incomplete Recording");
    const auto notice = editor->recordingPopup.getIncompleteNotice().getText();
    EXPECT_TRUE (notice.startsWith ("No space left on device: the take stopped after ")) << notice;
    EXPECT_TRUE (WidgetTestSupport::saveScreenshot (*editor, "standalone-recorder-incomplete-take.png"));

    editor->recordingPopup.getFileNameField().setText ("jam", true);
    pumpUntil ([&] { return editor->recordingPopup.getSaveButton().isEnabled(); });
    editor->recordingPopup.getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! editor->recordingPopup.isVisible(); }));

    juce::AlertWindow* box = nullptr;
    ASSERT_TRUE (pumpUntil ([&]
    {
        box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        return box != nullptr;
    }));
    EXPECT_EQ (box->getName(), "Incomplete take saved");

    // What was written before the disk filled is a whole WAV file of about a second.
    const auto saved = home.getDocuments().getChildFile ("Vontra DSP/Kestrovan/Recordings/jam.wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (saved), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_GT (reader->lengthInSamples, 48000 / 2);
    EXPECT_LT (reader->lengthInSamples, 48000 * 3 / 2);
}
