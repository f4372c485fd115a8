#include <gtest/gtest.h>

#include "AudioRecorder.h"
#include "ConfirmDeleteRecordingPopupWindow.h"
#include "FailureMessage.h"
#include "LeftoverFiles.h"
#include "RecordingFileManager.h"
#include "RecordingPopupWindow.h"
#include "WidgetTestSupport.h"
#include "support/ScopedTmpfs.h"
#include "support/TemporaryHome.h"

#include <cerrno>
#include <unistd.h>

using namespace WidgetTestSupport;

namespace
{
    /** A recorder with a short take in the temporary take file. */
    struct RecordedTake
    {
        /** Each rate after the first is a device-rate change in the middle of the take. */
        explicit RecordedTake (std::initializer_list<double> rates = { 48000.0 })
        {
            files.setRecorder (&recorder);
            recorder.setSampleRate (*rates.begin());
            files.startRecording();

            for (const auto rate : rates)
            {
                recorder.setSampleRate (rate);
                writeBlocks();
            }

            files.stopRecording();
        }

        void writeBlocks()
        {
            juce::AudioBuffer<float> block (1, 480);
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (0, i, 0.25f * std::sin (0.05f * (float) i));
            for (int b = 0; b < 20; ++b)
                recorder.write (block.getArrayOfReadPointers(), block.getNumSamples());
        }

        juce::StringArray savedNames() const
        {
            juce::StringArray names;
            for (const auto& file : files.getRecordingsFolder().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
                names.add (file.getFileName());
            names.sort (false);
            return names;
        }

        TemporaryHome home;
        AudioRecorder recorder;
        RecordingFileManager files;
    };
}

TEST (RecordingFiles, TheSameNameSavedThreeTimesGetsNumbered)
{
    RecordedTake take;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (take.files.saveAs ("take").wasOk());

    EXPECT_EQ (take.savedNames(), (juce::StringArray { "take.wav", "take_1.wav", "take_2.wav" }));
    EXPECT_TRUE (take.files.getLastSavedFile().hasIdenticalContentTo (take.files.getTemporaryFile()));
}

TEST (RecordingFiles, ATakeThatWentOnAtANewRateIsSavedAsNumberedPartsBesideTheFirst)
{
    RecordedTake take ({ 48000.0, 44100.0, 96000.0 });
    const auto parts = take.recorder.getTakeFiles();
    ASSERT_EQ (parts.size(), 3);

    // An earlier take's last part, whose first file the user has since removed, stays.
    const auto folder = take.files.getRecordingsFolder();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("solo part 3.wav").replaceWithText ("an earlier take"));

    ASSERT_TRUE (take.files.saveAs ("solo").wasOk());
    ASSERT_TRUE (take.files.saveAs ("solo").wasOk());
    EXPECT_EQ (take.savedNames(), (juce::StringArray { "solo part 3.wav",
                                                       "solo_1 part 2.wav", "solo_1 part 3.wav", "solo_1.wav",
                                                       "solo_2 part 2.wav", "solo_2 part 3.wav", "solo_2.wav" }));
    EXPECT_EQ (folder.getChildFile ("solo part 3.wav").loadFileAsString(), "an earlier take");

    EXPECT_TRUE (folder.getChildFile ("solo_1.wav").hasIdenticalContentTo (parts[0]));
    EXPECT_TRUE (folder.getChildFile ("solo_1 part 2.wav").hasIdenticalContentTo (parts[1]));
    EXPECT_TRUE (folder.getChildFile ("solo_1 part 3.wav").hasIdenticalContentTo (parts[2]));
}

TEST (RecordingFiles, TheProposedNameIsTheLocalTimeToTheMinute)
{
    const juce::Time evening (2024, 2, 5, 19, 9, 42, 0, true);   // months count from 0
    EXPECT_EQ (RecordingPopupWindow::defaultFileNameFor (evening), "2024_03_05_07-09PM");

    // Two takes saved within a minute under the proposed name.
    RecordedTake take;
    const auto name = RecordingPopupWindow::defaultFileNameFor (evening);
    ASSERT_TRUE (take.files.saveAs (name).wasOk());
    ASSERT_TRUE (take.files.saveAs (RecordingPopupWindow::defaultFileNameFor (evening + juce::RelativeTime::seconds (10))).wasOk());
    EXPECT_EQ (take.savedNames(), (juce::StringArray { name + ".wav", name + "_1.wav" }));
}

TEST (RecordingFiles, NamesThatCouldLeaveTheFolderStayInsideIt)
{
    struct Case { juce::String typed, saved; };
    const Case cases[] {
        { "../../escape", "-..-escape.wav" },
        { "riff/verse\\chorus", "riff-verse-chorus.wav" },
        { ".hidden", "hidden.wav" },
        { juce::String ("tab\there"), "tabhere.wav" },
        { "abc" + juce::String::charToString (0x202e) + "vaw.exe", "abcvaw.exe.wav" },   // shown reversed
        { "a" + juce::String::charToString (0x2066) + "b" + juce::String::charToString (0x2028) + "c", "abc.wav" },
        { "Verse: clean?", "Verse: clean?.wav" },
    };

    for (const auto& c : cases)
    {
        RecordedTake take;
        ASSERT_TRUE (take.files.saveAs (c.typed).wasOk()) << c.typed;
        EXPECT_EQ (take.savedNames(), juce::StringArray (c.saved)) << c.typed;
        EXPECT_TRUE (take.files.getLastSavedFile().isAChildOf (take.files.getRecordingsFolder()));
    }
}

TEST (RecordingFiles, AFailedCopyIsReportedAndLeavesNothingBehind)
{
    RecordedTake take;

    auto nothing = take.files.saveAs ("...");
    EXPECT_TRUE (nothing.failed());

    // A folder where the copy must go makes every write fail, even for root.
    const auto blocker = take.files.getRecordingsFolder().getChildFile (".take.wav.part");
    ASSERT_TRUE (blocker.getChildFile ("inside").create());
    const auto result = take.files.saveAs ("take");
    blocker.deleteRecursively();

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("take.wav"));
    EXPECT_TRUE (take.savedNames().isEmpty());
    EXPECT_TRUE (take.files.getTemporaryFile().existsAsFile()) << "the take is kept";
}

TEST (RecordingFiles, ASaveIntoAFullOrReadOnlyFolderNamesTheReasonFirstThenThePath)
{
    struct Case
    {
        ScopedTmpfs::Access access;
        bool fill;
        const char* reason;
    };

    for (const auto& c : { Case { ScopedTmpfs::Access::writable, true, "No space left on device" },
                           Case { ScopedTmpfs::Access::readOnly, false, "Read-only file system" } })
    {
        SCOPED_TRACE (c.reason);
        RecordedTake take;
        ScopedTmpfs disk (take.files.getRecordingsFolder(), "16k", c.access);
        KESTROVAN_MOUNT_OR_SKIP (disk);
        if (c.fill)
            disk.fill();

        const auto result = take.files.saveAs ("riff");
        ASSERT_TRUE (result.failed());
        const auto message = result.getErrorMessage();
        EXPECT_TRUE (message.startsWith (juce::String (c.reason) + ": could not write \"")) << message;
        EXPECT_TRUE (message.endsWith ("/riff.wav\".")) << message;
        EXPECT_TRUE (take.files.getTemporaryFile().existsAsFile()) << "the take is kept";
    }
}

TEST (FailureMessage, AFailureSaysItsReasonFirstAndShortensALongPathInTheMiddle)
{
    const juce::File shortPath ("/home/ann/Documents/Vontra DSP/Kestrovan/Presets/Lead.xml");
    EXPECT_EQ (FailureMessage::make ("Read-only file system", "could not write", shortPath),
               "Read-only file system: could not write \"" + shortPath.getFullPathName() + "\".");

    const juce::File longPath ("/home/ann/" + juce::String::repeatedString ("deep/", 40) + "Presets/Lead.xml");
    const auto shortened = FailureMessage::shortenedPath (longPath);
    EXPECT_EQ (shortened.length(), FailureMessage::defaultPathLength);
    EXPECT_TRUE (shortened.startsWith ("/home/ann/")) << shortened;
    EXPECT_TRUE (shortened.endsWith ("/Presets/Lead.xml")) << shortened;
    EXPECT_TRUE (shortened.contains (juce::CharPointer_UTF8 ("\xe2\x80\xa6"))) << shortened;

    EXPECT_EQ (FailureMessage::systemReason (ENOSPC), "No space left on device");
    EXPECT_EQ (FailureMessage::systemReason (ENAMETOOLONG), "File name too long");
}

TEST (RecordingFiles, AKilledSavesHiddenCopyGoesAtTheNextSaveUnlessASaveIsWritingIt)
{
    RecordedTake take;
    const auto folder = take.files.getRecordingsFolder();
    const auto killed = folder.getChildFile (".riff.wav.part");
    ASSERT_TRUE (killed.replaceWithText ("half a take"));

    // Another save, still running, holds its copy.
    const auto running = folder.getChildFile (".solo.wav.part");
    const int held = LeftoverFiles::createLocked (running);
    ASSERT_GE (held, 0);

    ASSERT_TRUE (take.files.saveAs ("take").wasOk());
    EXPECT_FALSE (killed.exists());
    EXPECT_TRUE (running.existsAsFile());
    ::close (held);
}

TEST (RecordingFiles, OnlyATakeOfThisRecorderWithSamplesIsSaved)
{
    TemporaryHome home;
    AudioRecorder recorder;
    RecordingFileManager files;
    files.setRecorder (&recorder);

    // An earlier session's take file is not this recorder's take.
    AudioRecorder::getTemporaryTakeFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (AudioRecorder::getTemporaryTakeFile().replaceWithText ("RIFF of a crashed session"));
    EXPECT_TRUE (files.saveAs ("old").failed());

    // Without a device nothing starts, and the reason says so.
    const auto started = files.startRecording();
    EXPECT_TRUE (started.failed());
    EXPECT_TRUE (started.getErrorMessage().contains ("No audio device")) << started.getErrorMessage();

    // A take that got no block holds no audio and is not saved.
    recorder.setSampleRate (48000.0);
    ASSERT_TRUE (files.startRecording().wasOk());
    files.stopRecording();
    EXPECT_FALSE (files.lastTakeHoldsAudio());
    EXPECT_TRUE (files.saveAs ("empty").failed());
    EXPECT_EQ (files.getRecordingsFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST (RecordingFiles, OnlyTheRecordingProgramRemovesItsTemporaryTake)
{
    TemporaryHome home;
    const auto takeFile = AudioRecorder::getTemporaryTakeFile();
    takeFile.getParentDirectory().createDirectory();
    ASSERT_TRUE (takeFile.replaceWithText ("a take of the standalone program"));

    {
        RecordingFileManager pluginFiles;   // a plug-in editor: no recorder
    }
    EXPECT_TRUE (takeFile.existsAsFile());

    {
        AudioRecorder recorder;
        recorder.setSampleRate (48000.0);
        RecordingFileManager standaloneFiles;
        standaloneFiles.setRecorder (&recorder);
        standaloneFiles.startRecording();
        standaloneFiles.stopRecording();
    }
    EXPECT_FALSE (takeFile.existsAsFile());
}

TEST (RecordingDialog, SaveNeedsANameAndReturnSubmitsIt)
{
    juce::ScopedJuceInitialiser_GUI gui;
    RecordingPopupWindow dialog;
    juce::StringArray saved;
    dialog.onSave = [&] (juce::String name) { saved.add (name); };

    auto& field = dialog.getFileNameField();
    EXPECT_FALSE (dialog.getSaveButton().isEnabled());

    // Text changes reach their listeners through the message loop.
    auto type = [&] (const juce::String& text)
    {
        field.setText (text, true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    };

    type ("riff");
    EXPECT_TRUE (dialog.getSaveButton().isEnabled());

    type ({});
    EXPECT_FALSE (dialog.getSaveButton().isEnabled());
    field.onReturnKey();
    EXPECT_TRUE (saved.isEmpty()) << "Return on an empty field does nothing";

    type ("riff");
    field.onReturnKey();
    dialog.getSaveButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (saved, (juce::StringArray { "riff", "riff" }));

    type ({});
    dialog.setDefaultFileName();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (dialog.getSaveButton().isEnabled());

    dialog.showError ("Could not write riff.wav into the recordings folder.");
    EXPECT_TRUE (dialog.getErrorLabel().isVisible());
    type ("riff 2");
    EXPECT_FALSE (dialog.getErrorLabel().isVisible());
}

TEST (RecordingDialog, LayoutFollowsTheEditorsShape)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component editor;
    editor.setSize (1250, 706);
    RecordingPopupWindow save;
    ConfirmDeleteRecordingPopupWindow confirm;
    editor.addChildComponent (save);
    editor.addChildComponent (confirm);

    // Landscape editor: height 0.35 H and width 1.7 x height.
    const auto h = 0.35f * 706.0f, w = 1.7f * h;
    save.setFloatBounds (625.0f - w / 2.0f, 353.0f - h / 2.0f, w, h);
    confirm.setFloatBounds (625.0f - w / 2.0f, 353.0f - h / 2.0f, w, h);

    // Positions inside a pop-up count from its exact (fractional) origin.
    const auto x0 = save.getLocalFloatBounds().getX(), y0 = save.getLocalFloatBounds().getY();
    EXPECT_NEAR (save.getSaveButton().getFloatBounds().getHeight(), 0.12f * h, 0.01f);
    EXPECT_NEAR (save.getSaveButton().getFloatBounds().getWidth(), 0.48f * h, 0.01f);
    EXPECT_NEAR (save.getSaveButton().getFloatBounds().getX() - x0, 0.1f * w, 0.01f);
    EXPECT_NEAR (save.getCancelButton().getFloatBounds().getRight() - x0, 0.9f * w, 0.01f);
    EXPECT_NEAR (save.getFileNameField().getFloatBounds().getCentreY() - y0, 0.5f * h, 0.01f);
    EXPECT_FALSE (save.getQuitButton().isVisible());

    const auto e = 0.11f * h, m = (w - 8.0f * e) * 0.33f;
    EXPECT_NEAR (confirm.getDeleteButton().getFloatBounds().getX() - x0, m, 0.01f);
    EXPECT_NEAR (confirm.getCancelButton().getFloatBounds().getX() - x0, w - m - 4.0f * e, 0.01f);
    EXPECT_NEAR (confirm.getCancelButton().getFloatBounds().getY() - y0, 0.62f * h, 0.01f);
}
