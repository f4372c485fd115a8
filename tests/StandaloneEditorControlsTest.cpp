#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "support/ScopedTmpfs.h"
#include "support/TemporaryHome.h"
#include "support/TolerateXErrors.h"

using namespace EditorTestSupport;

namespace
{
    /** The standalone program's editor with a short take in its temporary file. */
    struct RecorderFixture
    {
        RecorderFixture() : editor (fixture.openEditor())
        {
            fixture.processor->prepareToPlay (48000.0, 480);
        }

        void recordATake()
        {
            editor.startRecordingButton.triggerClick();
            runMessages();
            for (int block = 0; block < 20; ++block)
                processLoudBlock (*fixture.processor, 0.5f, 480);
            editor.stopRecordingButton.triggerClick();
            runMessages();
        }

        juce::File recordingsFolder() const { return home.getDocuments().getChildFile ("Vontra DSP/Kestrovan/Recordings"); }

        int savedTakes() const { return recordingsFolder().getNumberOfChildFiles (juce::File::findFiles); }

        TemporaryHome home;
        EditorFixture fixture { juce::AudioProcessor::wrapperType_Standalone };
        Editor& editor;
    };
}

TEST (StandaloneRecorder, RecordStopNameAndSaveLeaveOneTakeInTheFolder)
{
    RecorderFixture recorder;
    auto& editor = recorder.editor;

    recorder.recordATake();
    EXPECT_TRUE (editor.recordingPopup.isVisible());
    EXPECT_TRUE (editor.veil.isVisible());
    EXPECT_FALSE (editor.startRecordingButton.isEnabled());
    EXPECT_TRUE (editor.startRecordingButton.isVisible());
    EXPECT_FALSE (editor.recordingIndicator.isVisible());
    EXPECT_TRUE (editor.recordingFolderButton.isEnabled());

    editor.recordingPopup.getFileNameField().setText ("riff", true);
    runMessages();
    editor.recordingPopup.getSaveButton().triggerClick();
    runMessages();

    EXPECT_FALSE (editor.recordingPopup.isVisible());
    EXPECT_FALSE (editor.veil.isVisible());
    EXPECT_TRUE (editor.startRecordingButton.isEnabled());
    EXPECT_TRUE (recorder.recordingsFolder().getChildFile ("riff.wav").existsAsFile());
}

TEST (StandaloneRecorder, CancelAsksFirstAndDeleteDropsTheTake)
{
    RecorderFixture recorder;
    auto& editor = recorder.editor;
    recorder.recordATake();

    // CANCEL asks; CANCEL in the question goes back to naming.
    editor.recordingPopup.getCancelButton().triggerClick();
    runMessages();
    EXPECT_TRUE (editor.confirmDeleteRecordingPopup.isVisible());
    EXPECT_TRUE (editor.recordingPopup.getInnerVeil().isVisible());

    editor.confirmDeleteRecordingPopup.getCancelButton().triggerClick();
    runMessages();
    EXPECT_FALSE (editor.confirmDeleteRecordingPopup.isVisible());
    EXPECT_FALSE (editor.recordingPopup.getInnerVeil().isVisible());
    EXPECT_TRUE (editor.recordingPopup.isVisible());

    // DELETE closes both and saves nothing.
    editor.recordingPopup.getCancelButton().triggerClick();
    runMessages();
    editor.confirmDeleteRecordingPopup.getDeleteButton().triggerClick();
    runMessages();
    EXPECT_FALSE (editor.confirmDeleteRecordingPopup.isVisible());
    EXPECT_FALSE (editor.recordingPopup.isVisible());
    EXPECT_FALSE (editor.veil.isVisible());
    EXPECT_TRUE (editor.startRecordingButton.isEnabled());
    EXPECT_EQ (recorder.savedTakes(), 0);
}

TEST (StandaloneRecorder, AClickOnTheVeilDropsTheTakeLikeDelete)
{
    RecorderFixture recorder;
    auto& editor = recorder.editor;
    recorder.recordATake();

    editor.veil.onClick();
    runMessages();
    EXPECT_FALSE (editor.recordingPopup.isVisible());
    EXPECT_TRUE (editor.startRecordingButton.isEnabled());
    EXPECT_EQ (recorder.savedTakes(), 0);
}

TEST (StandaloneRecorder, AFailedSaveKeepsTheDialogOpenWithTheReason)
{
    RecorderFixture recorder;
    auto& editor = recorder.editor;
    recorder.recordATake();

    // The copy cannot be written where it must go.
    ASSERT_TRUE (recorder.recordingsFolder().getChildFile (".riff.wav.part/inside").create());
    editor.recordingPopup.getFileNameField().setText ("riff", true);
    runMessages();
    editor.recordingPopup.getSaveButton().triggerClick();
    runMessages();

    EXPECT_TRUE (editor.recordingPopup.isVisible());
    EXPECT_TRUE (editor.recordingPopup.getErrorLabel().isVisible());
    EXPECT_FALSE (editor.recordingPopup.getErrorLabel().getText().isEmpty());
    EXPECT_FALSE (recorder.recordingsFolder().getChildFile ("riff.wav").exists());
    EXPECT_TRUE (editor.recordingFileManager.getTemporaryFile().existsAsFile()) << "the take is kept";
}

namespace
{
    /** The message box the program shows, or nullptr. */
    juce::AlertWindow* openMessageBox()
    {
        runMessages();
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    /** The text of the message box (JUCE keeps it in a label for screen readers). */
    juce::String messageOf (const juce::AlertWindow& box)
    {
        for (auto* child : box.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label->getText();
        return {};
    }

    void closeMessageBoxes()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runMessages();
    }

    /** What a crash in the middle of a take leaves: a take file whose header claims no samples. */
    void leaveACrashedTake (const juce::File& takeFile)
    {
        takeFile.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (takeFile),
                                                                              48000.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> samples (1, 4800);
        samples.clear();
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
        writer.reset();

        // The header of a take killed before it ended says 0 samples.
        juce::FileOutputStream header (takeFile);
        header.setPosition (40);
        header.writeInt (0);
    }
}

TEST (StandaloneRecorder, WithoutAnAudioDeviceRecordingSaysWhyAndNothingEarlierIsSaved)
{
    tolerateXErrors();   // a message box on a display without a window manager
    TemporaryHome home;
    EditorFixture fixture { juce::AudioProcessor::wrapperType_Standalone };
    auto& editor = fixture.openEditor();   // never prepared: no device runs

    const auto stale = editor.recordingFileManager.getTemporaryFile();
    leaveACrashedTake (stale);

    editor.startRecordingButton.triggerClick();
    runMessages();

    // No take runs, and none looks as if it did.
    EXPECT_FALSE (fixture.processor->recorder.isRecording());
    EXPECT_TRUE (editor.startRecordingButton.isVisible());
    EXPECT_TRUE (editor.startRecordingButton.isEnabled());
    EXPECT_FALSE (editor.stopRecordingButton.isVisible());
    EXPECT_FALSE (editor.recordingIndicator.isVisible());
    EXPECT_FALSE (editor.recordingPopup.isVisible());

    auto* box = openMessageBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (messageOf (*box).contains ("No audio device")) << messageOf (*box);
    closeMessageBoxes();

    // The earlier session's file is never saved under a new name.
    const auto saved = editor.recordingFileManager.saveAs ("new take");
    EXPECT_TRUE (saved.failed());
    EXPECT_FALSE (editor.recordingFileManager.getRecordingsFolder().getChildFile ("new take.wav").exists());
}

TEST (StandaloneRecorder, ATakeThatRecordedNothingIsNotOfferedForSaving)
{
    tolerateXErrors();   // a message box on a display without a window manager
    RecorderFixture recorder;
    auto& editor = recorder.editor;

    // Started and stopped without a single block from the device.
    editor.startRecordingButton.triggerClick();
    runMessages();
    EXPECT_TRUE (recorder.fixture.processor->recorder.isRecording());
    editor.stopRecordingButton.triggerClick();
    runMessages();

    EXPECT_FALSE (editor.recordingPopup.isVisible());
    EXPECT_TRUE (editor.startRecordingButton.isEnabled());
    auto* box = openMessageBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (messageOf (*box).contains ("no audio")) << messageOf (*box);
    closeMessageBoxes();

    EXPECT_TRUE (editor.recordingFileManager.saveAs ("empty").failed());
    EXPECT_EQ (recorder.savedTakes(), 0);
}

TEST (StandaloneRecorder, ATakeFileThatIsAFolderIsReportedAndTheRecorderDoesNotLookBusy)
{
    tolerateXErrors();   // a message box on a display without a window manager
    TemporaryHome home;
    EditorFixture fixture { juce::AudioProcessor::wrapperType_Standalone };
    auto& editor = fixture.openEditor();
    fixture.processor->prepareToPlay (48000.0, 480);

    const auto takeFile = editor.recordingFileManager.getTemporaryFile();
    ASSERT_TRUE (takeFile.getChildFile ("inside").create());

    editor.startRecordingButton.triggerClick();
    runMessages();

    EXPECT_FALSE (fixture.processor->recorder.isRecording());
    EXPECT_FALSE (editor.recordingIndicator.isVisible());
    auto* box = openMessageBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (messageOf (*box).contains ("folder")) << messageOf (*box);
    closeMessageBoxes();
    EXPECT_TRUE (takeFile.getChildFile ("inside").existsAsFile()) << "the user's folder stays";
}

namespace
{
    /** The standalone program's editor with its take folder on a small file system. */
    struct FullDiskRecorder
    {
        FullDiskRecorder() : editor (fixture.openEditor())
        {
            fixture.processor->prepareToPlay (48000.0, 480);
        }

        /** Plays blocks, with the message loop running between them, until the
            take is seen to stop or ten seconds of audio have gone by. */
        int playUntilTheTakeStops()
        {
            int blocks = 0;
            for (; blocks < 1000 && editor.recordingIndicator.isVisible(); ++blocks)
            {
                processLoudBlock (*fixture.processor, 0.5f, 480);
                runMessages (2);
            }
            return blocks;
        }

        TemporaryHome home;
        ScopedTmpfs disk { home.getConfig().getChildFile ("Vontra DSP/Kestrovan"), "128k" };
        EditorFixture fixture { juce::AudioProcessor::wrapperType_Standalone };
        Editor& editor;
    };
}

TEST (StandaloneRecorder, ATakeWhoseFileFillsTheDiskStopsAtOnceSaysWhyAndIsSavedAsIncomplete)
{
    tolerateXErrors();   // a message box on a display without a window manager
    FullDiskRecorder recorder;
    KESTROVAN_MOUNT_OR_SKIP (recorder.disk);
    auto& editor = recorder.editor;

    editor.startRecordingButton.triggerClick();
    runMessages();
    ASSERT_TRUE (editor.recordingIndicator.isVisible());

    // 128 KB hold about 1.3 s at 48 kHz: the take stops on its own, long before ten seconds.
    const auto blocks = recorder.playUntilTheTakeStops();
    EXPECT_LT (blocks, 1000) << "the take still runs";
    EXPECT_FALSE (recorder.fixture.processor->recorder.isRecording());
    EXPECT_FALSE (editor.recordingIndicator.isVisible());
    EXPECT_TRUE (editor.startRecordingButton.isVisible());

    // What was written is offered as an incomplete take, with the reason first.
    ASSERT_TRUE (editor.recordingPopup.isVisible());
    EXPECT_TRUE (editor.recordingPopup.isForIncompleteTake());
    EXPECT_EQ (editor.recordingPopup.getTitle().getText(), "Save Incomplete Recording");
    const auto notice = editor.recordingPopup.getIncompleteNotice().getText();
    EXPECT_TRUE (notice.startsWith ("No space left on device: the take stopped after ")) << notice;

    editor.recordingPopup.getFileNameField().setText ("riff", true);
    runMessages();
    editor.recordingPopup.getSaveButton().triggerClick();
    runMessages();

    EXPECT_FALSE (editor.recordingPopup.isVisible());
    const auto saved = editor.recordingFileManager.getRecordingsFolder().getChildFile ("riff.wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (saved), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_GT (reader->lengthInSamples, 48000 / 2);
    EXPECT_LT (reader->lengthInSamples, 48000 * 2);

    // Saving it says that it is incomplete, and why.
    auto* box = openMessageBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Incomplete take saved");
    const auto message = messageOf (*box).fromFirstOccurrenceOf ("Incomplete take saved. ", false, false);
    EXPECT_TRUE (message.startsWith ("No space left on device: ")) << messageOf (*box);
    EXPECT_TRUE (messageOf (*box).contains ("riff.wav")) << messageOf (*box);
    closeMessageBoxes();

    // The next, short take is a whole one again, offered as such.
    editor.startRecordingButton.triggerClick();
    runMessages();
    for (int block = 0; block < 20; ++block)
        processLoudBlock (*recorder.fixture.processor, 0.5f, 480);
    editor.stopRecordingButton.triggerClick();
    runMessages();
    ASSERT_TRUE (editor.recordingPopup.isVisible());
    EXPECT_FALSE (editor.recordingPopup.isForIncompleteTake());
    EXPECT_EQ (editor.recordingPopup.getTitle().getText(), "Save Recording");
}

TEST (StandaloneMetronome, ControlsDriveTheEngineAndAReopenedEditorShowsItsState)
{
    EditorFixture fixture { juce::AudioProcessor::wrapperType_Standalone };
    auto* editor = &fixture.openEditor();
    auto& engine = fixture.processor->metronome;

    fixture.processor->prepareToPlay (48000.0, 480);
    editor->metronomeButton.triggerClick();
    runMessages();
    EXPECT_TRUE (editor->metronomeIndicator.isVisible());

    editor->metronomeTempoSlider.setValue (97.0, juce::sendNotificationSync);
    editor->metronomeGainSlider.setValue (-6.0, juce::sendNotificationSync);
    processLoudBlock (*fixture.processor, 0.0f, 480);
    EXPECT_TRUE (engine.isRunning());
    EXPECT_EQ (engine.getTempo(), 97);
    EXPECT_NEAR (engine.getGain(), -6.0f, 1.0e-3f);

    // Closing the editor does not stop the click; the new editor shows its tempo and gain.
    editor = &fixture.openEditor();
    runMessages();
    EXPECT_TRUE (engine.isRunning());
    EXPECT_EQ ((int) editor->metronomeTempoSlider.getValue(), 97);
    EXPECT_NEAR (editor->metronomeGainSlider.getValue(), -6.0, 1.0e-3);
    EXPECT_TRUE (editor->metronomeIndicator.isVisible()) << "the new editor shows the click playing";
    EXPECT_TRUE (editor->metronomeButton.getToggleState());

    // The first click of the new editor stops it.
    editor->metronomeButton.triggerClick();
    runMessages();
    EXPECT_FALSE (engine.isRunning());
    EXPECT_FALSE (editor->metronomeIndicator.isVisible());
}
