/*
 * Tests the standalone application object: its wrapper type, name, version and settings path; what
 * a quit asked for by the system does while a dialog is open; settings files that cannot be read
 * or are a folder or pipe; saving of the processor state; removal of files left by killed
 * sessions; and the one-instance-per-user lock. The fixture gives each test a temporary home, an
 * undefined wrapper type and tolerance of X errors. Any test that initialises the app or ends its
 * message loop runs a [[noreturn]] helper as a death test in a child process. The helper reports
 * failed checks on standard error and ends with _Exit(0) only when every check passed. EXPECT_EXIT
 * then matches that code and, where given, text the child wrote to standard error.
 */
#include <gtest/gtest.h>

#include "AtomicFileWriter.h"
#include "InstanceLock.h"
#include "LeftoverFiles.h"
#include "VontraStandaloneFilterApp.h"
#include "support/TemporaryHome.h"
#include "support/TolerateXErrors.h"
#include "support/WrapperTypeScope.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** The one source of the version. */
    juce::String versionFile()
    {
        // trim drops surrounding whitespace such as a final newline, so the result compares equal
        // to the application's version string.
        return juce::File (KESTROVAN_SOURCE_DIR).getChildFile ("VERSION").loadFileAsString().trim();
    }

    bool quitRequested()
    {
        // Becomes true once the application has asked the message loop to stop, and stays true for
        // the rest of the process.
        return juce::MessageManager::getInstance()->hasStopMessageBeenSent();
    }

    class StandaloneFilterAppTest : public ::testing::Test
    {
    protected:
        // Set before each test, since several tests create windows.
        void SetUp() override { tolerateXErrors(); }

        juce::File settingsFile() const
        {
            // Must equal the path the application picks under the temporary home's config folder.
            return home.getConfig().getChildFile ("Vontra DSP").getChildFile ("Kestrovan").getChildFile ("Kestrovan.settings");
        }

        TemporaryHome home;
        // Starts undefined, so the first test proves that the application itself switches the
        // wrapper type to Standalone.
        WrapperTypeScope undefined { juce::AudioProcessor::wrapperType_Undefined };
    };
}

TEST_F (StandaloneFilterAppTest, IsTheSingleInstanceStandaloneProgramWithItsSettingsInTheProductFolder)
{
    juce::VontraStandaloneFilterApp app;

    EXPECT_EQ (juce::PluginHostType::jucePlugInClientCurrentWrapperType, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_EQ (app.getApplicationName(), "Kestrovan");
    EXPECT_EQ (app.getApplicationVersion(), versionFile());
    EXPECT_EQ (app.getUserSettings()->getFile(), settingsFile());
}

namespace
{
    /** Runs the program's start, a system quit with a dialog open, and its shut-down;
        ends the process with 0 only when everything went as it should. */
    [[noreturn]] void quitWithAnOpenDialog (const juce::File& settingsFile)
    {
        // Collects failures instead of stopping at the first, so every failed step is listed on
        // standard error.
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

            // The first request must save the state but not quit while a modal box is open.
            app.systemRequestedQuit();
            auto& settings = *app.getUserSettings();
            check (settings.containsKey ("filterState"), "state saved at the first request");
            check (! quitRequested(), "no quit while the dialog is open");

            // The dialog goes, and the quit goes ahead on the retry about 100 ms later.
            settings.removeValue ("filterState");
            // Dispatches messages for up to 500 * 10 ms = 5 s, ending as soon as the quit happens.
            for (int attempt = 0; attempt < 500 && ! quitRequested(); ++attempt)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

            check (quitRequested(), "quit after the retry");
            check (juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0, "dialog closed");
            check (settings.containsKey ("filterState"), "state saved again on the retry");

            app.shutdown();
            check (app.mainWindow == nullptr, "main window deleted at shut-down");
        }

        // Read back from disk after the application object is gone, so these are the values
        // shut-down actually wrote.
        juce::PropertiesFile written (settingsFile, juce::PropertiesFile::Options());
        for (const auto* key : { "audioSetup", "shouldMuteInput", "filterState", "windowX", "windowY" })
            check (written.containsKey (key), key);

        std::fflush (stderr);
        // _Exit does not flush stdio or run exit handlers, so standard error is flushed first and
        // nothing after the checks can change the exit code.
        std::_Exit (ok ? 0 : 1);
    }
}

TEST_F (StandaloneFilterAppTest, SystemQuitClosesOpenDialogsFirstAndSavesTheStateEachTime)
{
    // A requested quit ends the message loop of its process for good: run it in one of its own.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The threadsafe style starts a fresh copy of the test program for the child instead of
    // forking this process, so the child gets its own message manager.
    EXPECT_EXIT (quitWithAnOpenDialog (settingsFile()), ::testing::ExitedWithCode (0), "");
}

namespace
{
    /** The 40 bytes on which JUCE's properties-file loader dereferenced a null pointer at every start. */
    const juce::MemoryBlock truncatedSettings { "<PROPERTIES><VALUE name=\"f\"><D>p<E><E></", 40 };
}

// The loop runs twice on the same damaged file: the second set-aside copy gets the "-2" name
// because the first still exists.
TEST_F (StandaloneFilterAppTest, AnUnreadableSettingsFileIsSetAsideAndTheProgramStartsWithDefaults)
{
    const auto file = settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    for (const auto* setAside : { "Kestrovan.settings.unreadable", "Kestrovan.settings.unreadable-2" })
    {
        SCOPED_TRACE (setAside);
        ASSERT_TRUE (file.replaceWithData (truncatedSettings.getData(), truncatedSettings.getSize()));

        juce::VontraStandaloneFilterApp app;
        auto* settings = app.getUserSettings();
        ASSERT_NE (settings, nullptr);
        EXPECT_EQ (settings->getFile(), file);
        // No properties at all means the program starts with defaults.
        EXPECT_EQ (settings->getAllProperties().size(), 0);

        // Kept for the user, beside the file, exactly as it was.
        juce::MemoryBlock kept;
        ASSERT_TRUE (file.getSiblingFile (setAside).loadFileAsData (kept));
        EXPECT_EQ (kept, truncatedSettings);
        EXPECT_TRUE (app.getSettingsNotice().contains (setAside)) << app.getSettingsNotice();

        // The program goes on storing its settings in the usual place.
        settings->setValue ("windowX", 12);
        // Saving must go to the original path, not to the set-aside name, and a plain
        // PropertiesFile must read it back.
        ASSERT_TRUE (settings->save());
        EXPECT_EQ (juce::PropertiesFile (file, juce::PropertiesFile::Options()).getIntValue ("windowX"), 12);
    }

    // A file that reads is left alone and nothing is said.
    juce::VontraStandaloneFilterApp app;
    EXPECT_TRUE (app.getSettingsNotice().isEmpty());
    EXPECT_EQ (app.getUserSettings()->getIntValue ("windowX"), 12);
}

namespace
{
    /** Starts the program on the damaged settings file; ends the process with 0
        only when it comes up and tells the user. */
    [[noreturn]] void startWithUnreadableSettings (const juce::File& settingsFile)
    {
        // The helper writes the damaged file itself because it runs in the child process.
        settingsFile.getParentDirectory().createDirectory();
        settingsFile.replaceWithData (truncatedSettings.getData(), truncatedSettings.getSize());

        bool ok = true;
        {
            juce::VontraStandaloneFilterApp app;
            app.initialise ({});
            // Exactly one modal component is expected: the notice about the unreadable file.
            ok = app.mainWindow != nullptr && app.mainWindow->isVisible()
              && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1;

            // The notice is dismissed before shut-down.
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
    // "could not be read" must appear on the child's standard error, so the notice is printed
    // there as well as shown.
    EXPECT_EXIT (startWithUnreadableSettings (settingsFile()), ::testing::ExitedWithCode (0), "could not be read");
}

//==============================================================================
namespace
{
    /** A check inside a child process: says what failed on standard error. */
    struct ChildChecks
    {
        // Same checks as the lambda in quitWithAnOpenDialog, in a form several helpers can share.
        void operator() (bool condition, const char* what)
        {
            if (! condition)
            {
                std::fprintf (stderr, "failed: %s\n", what);
                ok = false;
            }
        }

        [[noreturn]] void exit()
        {
            std::fflush (stderr);
            std::_Exit (ok ? 0 : 1);
        }

        bool ok = true;
    };

    juce::File configFolder()
    {
        // Resolved from the current user data folder, so it follows whichever TemporaryHome is in
        // force.
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Vontra DSP").getChildFile ("Kestrovan");
    }

    void runMessagesFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** The text of the program's open message box, or nothing. */
    juce::String openMessageBoxText()
    {
        // Looks only at the first modal component. It gives the first label's text, falls back to
        // the window name, and returns empty when no alert window is open.
        auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        if (box == nullptr)
            return {};

        for (auto* child : box->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label->getText();

        return box->getName();
    }

    juce::AudioProcessorParameter* midParameter (juce::VontraStandaloneFilterApp& app)
    {
        // Finds the parameter by its ID among the processor's parameters. It returns nullptr if
        // none matches.
        for (auto* parameter : app.mainWindow->getAudioProcessor()->getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                if (withId->paramID == "kestrovan-mid")
                    return parameter;
        return nullptr;
    }

    /** Whether the settings file on disk holds the processor's present state. */
    bool fileHoldsState (const juce::File& settingsFile, juce::AudioProcessor& processor)
    {
        // Reads the file anew on each call and compares its stored state with the base64 of the
        // processor's present state.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        juce::PropertiesFile written (settingsFile, juce::PropertiesFile::Options());
        return written.getValue ("filterState") == state.toBase64Encoding();
    }

    /** The sound reaches the disk seconds after it changes, with no quit; and a
        quit that never asks (Ctrl+C ends the loop) still saves it at once. */
    [[noreturn]] void changeTheSoundAndWait (const juce::File& settingsFile, bool thenEndLikeCtrlC)
    {
        ChildChecks check;
        {
            juce::VontraStandaloneFilterApp app;
            app.initialise ({});
            // Any notice from start-up is dismissed so it cannot hold up the rest.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            auto* mid = midParameter (app);
            check (mid != nullptr, "the processor has its mid control");

            mid->setValueNotifyingHost (0.875f);

            // The Ctrl+C case: shutdown runs with no systemRequestedQuit beforehand, and the state
            // must be on disk straight after it.
            if (thenEndLikeCtrlC)
            {
                app.shutdown();
                juce::PropertiesFile written (settingsFile, juce::PropertiesFile::Options());
                juce::MemoryBlock state;
                check (state.fromBase64Encoding (written.getValue ("filterState")) && state.getSize() > 0,
                       "the state is saved at shut-down");
                check (written.getValue ("filterState").isNotEmpty(), "filterState written");
                check.exit();
            }

            bool onDisk = false;
            // Polls for up to 800 * 10 ms = 8 s, dispatching messages so that a timed save can
            // run.
            for (int attempt = 0; attempt < 800 && ! onDisk; ++attempt)
            {
                runMessagesFor (10);
                onDisk = fileHoldsState (settingsFile, *app.mainWindow->getAudioProcessor());
            }

            check (onDisk, "the changed sound is on disk without a quit");

            // A kill now: nothing more runs.
            check.exit();
        }
    }
}

TEST_F (StandaloneFilterAppTest, TheSoundReachesTheDiskSecondsAfterAChangeWithoutAQuit)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (changeTheSoundAndWait (settingsFile(), false), ::testing::ExitedWithCode (0), "");
}

TEST_F (StandaloneFilterAppTest, AnEndWithoutAQuitRequestStillSavesTheSound)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (changeTheSoundAndWait (settingsFile(), true), ::testing::ExitedWithCode (0), "");
}

TEST_F (StandaloneFilterAppTest, SettingsAreWrittenInTheFormJuceReadsAndAKilledWriteLeavesNothing)
{
    const auto file = settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    // What a write killed before its rename leaves beside the file.
    juce::File killedWrite;
    // Leaves a temporary file beside the settings and returns its path in killedWrite, as a write
    // killed before its rename would.
    ASSERT_TRUE (AtomicFileWriter::writeTemporary (file, juce::MemoryBlock ("<PROPERTIES/>", 13), killedWrite).wasOk());

    juce::VontraStandaloneFilterApp app;
    auto* settings = app.getUserSettings();
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "JACK");
    settings->setValue ("audioSetup", &setup);
    settings->setValue ("windowX", 17);
    // Characters special in XML must round-trip as a plain string value.
    settings->setValue ("lastStateFile", "<not xml & \"quoted\"");
    ASSERT_TRUE (settings->save()) << settings->getLastSaveError();

    juce::PropertiesFile written (file, juce::PropertiesFile::Options());
    EXPECT_EQ (written.getIntValue ("windowX"), 17);
    EXPECT_EQ (written.getValue ("lastStateFile"), "<not xml & \"quoted\"");
    const auto readSetup = written.getXmlValue ("audioSetup");
    ASSERT_NE (readSetup, nullptr);
    EXPECT_EQ (readSetup->getStringAttribute ("deviceType"), "JACK");

    // After a save the temporary file is gone and the folder holds only the settings file.
    EXPECT_FALSE (killedWrite.exists());
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}

namespace
{
    // The names show what counts as a leftover. TmpRec.wav and TmpRec_2.wav are removed but
    // TmpRecording.wav is kept. Temp settings with eight hex digits are removed but a differently
    // named settings file is kept. A hidden .wav.part is removed unless another process holds it.
    [[noreturn]] void startAfterKilledSessions (const juce::File& documents)
    {
        ChildChecks check;
        const auto config = configFolder();
        const auto recordings = documents.getChildFile ("Vontra DSP/Kestrovan/Recordings");
        recordings.createDirectory();
        config.createDirectory();

        const juce::Array<juce::File> leftovers { config.getChildFile ("TmpRec.wav"), config.getChildFile ("TmpRec_2.wav"),
                                                  config.getChildFile ("Kestrovan_temp1a2b3c4d.settings"),
                                                  config.getChildFile ("Kestrovan_tempFFFFFFFF.settings"),
                                                  recordings.getChildFile (".riff.wav.part") };
        const juce::Array<juce::File> kept { config.getChildFile ("TmpRecording.wav"), config.getChildFile ("Kestrovan_notes.settings"),
                                             recordings.getChildFile ("riff.wav"), recordings.getChildFile (".solo.wav.part") };
        for (const auto& file : leftovers)
            file.replaceWithText ("left by a killed session");
        for (const auto& file : kept)
            if (file.getFileName() != ".solo.wav.part")
                file.replaceWithText ("the user's");

        // A save of another process is writing this one right now.
        const int held = LeftoverFiles::createLocked (recordings.getChildFile (".solo.wav.part"));
        check (held >= 0, "a copy being written");
        // A folder with a leftover's name, with a file inside, must survive.
        config.getChildFile ("TmpRec_3.wav").getChildFile ("inside").create();

        {
            juce::VontraStandaloneFilterApp app;
            app.initialise ({});
            for (const auto& file : leftovers)
                check (! file.exists(), file.getFullPathName().toRawUTF8());
            for (const auto& file : kept)
                check (file.existsAsFile(), file.getFullPathName().toRawUTF8());
            check (config.getChildFile ("TmpRec_3.wav").isDirectory(), "a folder is never removed");

            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            app.shutdown();
        }

        check.exit();
    }
}

TEST_F (StandaloneFilterAppTest, WhatKilledSessionsLeftGoesAtTheNextStart)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (startAfterKilledSessions (home.getDocuments()), ::testing::ExitedWithCode (0), "");
}

namespace
{
    // This process takes the default lock first, so the application's start is the second one for
    // the same user.
    [[noreturn]] void startTwiceAsOneUserThenAsAnother()
    {
        ChildChecks check;
        {
            // The running program of this user.
            InstanceLock running;
            check (running.acquire (InstanceLock::getDefaultLockFile()), "the first start takes the lock");

            juce::VontraStandaloneFilterApp second;
            second.initialise ({});
            check (second.mainWindow == nullptr, "no second window");
            check (second.isAlreadyRunning(), "the start knows why it ends");
            // The second start asks the message loop to stop. Its message must reach standard
            // error, where EXPECT_EXIT looks for "already running".
            check (juce::MessageManager::getInstance()->hasStopMessageBeenSent(), "the second start ends");
            second.shutdown();
        }
        check.exit();
    }

    // The lock is taken before TemporaryHome switches the home. A start under the other home must
    // still open its window and keep running.
    [[noreturn]] void startAsAnotherUserWhileOneRuns()
    {
        ChildChecks check;
        InstanceLock running;
        check (running.acquire (InstanceLock::getDefaultLockFile()), "the first user's program runs");
        {
            TemporaryHome otherUser;
            juce::VontraStandaloneFilterApp app;
            app.initialise ({});
            check (app.mainWindow != nullptr, "another user's start opens its window");
            check (! juce::MessageManager::getInstance()->hasStopMessageBeenSent(), "and goes on");
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            app.shutdown();
        }
        check.exit();
    }
}

TEST_F (StandaloneFilterAppTest, OneInstancePerUserAndASecondStartSaysWhyItEnds)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (startTwiceAsOneUserThenAsAnother(), ::testing::ExitedWithCode (0), "already running");
    EXPECT_EXIT (startAsAnotherUserWhileOneRuns(), ::testing::ExitedWithCode (0), "");
}

namespace
{
    enum class InTheWay { folder, namedPipe };

    [[noreturn]] void startWithSettingsThatAreNoFile (const juce::File& settingsFile, InTheWay what)
    {
        ChildChecks check;
        ::alarm (20);   // a start that hangs on the pipe fails instead of running for ever

        settingsFile.getParentDirectory().createDirectory();
        if (what == InTheWay::folder)
            settingsFile.getChildFile ("inside").create();
        else
            ::mkfifo (settingsFile.getFullPathName().toRawUTF8(), 0600);

        {
            juce::VontraStandaloneFilterApp app;
            app.initialise ({});
            check (app.mainWindow != nullptr, "the program starts");
            check (openMessageBoxText().contains ("Kestrovan.settings.unreadable"), "the user is told");
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();

            // Saving must succeed again, which needs the folder or pipe moved out of the way under
            // the set-aside name.
            app.getUserSettings()->setValue ("lastStateFile", "/a/state");
            check (app.getUserSettings()->save(), "settings are saved again");
            app.shutdown();
        }

        check (juce::PropertiesFile (settingsFile, juce::PropertiesFile::Options()).getValue ("lastStateFile") == "/a/state",
               "the settings are where they belong");
        check.exit();
    }
}

TEST_F (StandaloneFilterAppTest, ASettingsFileThatIsAFolderOrAPipeIsSetAsideAndSaid)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (startWithSettingsThatAreNoFile (settingsFile(), InTheWay::folder), ::testing::ExitedWithCode (0), "");
    EXPECT_EXIT (startWithSettingsThatAreNoFile (settingsFile(), InTheWay::namedPipe), ::testing::ExitedWithCode (0), "");
}

namespace
{
    // Damages two files at once so the test can see that one start-up box names both.
    [[noreturn]] void startWithDamagedFiles (const juce::File& midiMap)
    {
        ChildChecks check;
        midiMap.getParentDirectory().createDirectory();
        // A duplicated attribute makes the MIDI map invalid XML, and "<Kestrovan" is cut off.
        midiMap.replaceWithText ("<Kestrovan_MidiMap a=\"1\" a=\"2\"/>");
        configFolder().createDirectory();
        configFolder().getChildFile ("Settings.xml").replaceWithText ("<Kestrovan");

        {
            juce::VontraStandaloneFilterApp app;
            app.initialise ({});
            const auto told = openMessageBoxText();
            check (told.contains ("MidiMap.xml"), "the damaged MIDI map is shown");
            check (told.contains ("Settings.xml"), "the damaged settings are shown");
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();

            // Settings that cannot be written are shown too, once.
            const auto settings = app.getUserSettings()->getFile();
            // Replacing the settings file with a folder makes the next save fail.
            settings.deleteFile();
            settings.getChildFile ("inside").create();
            app.getUserSettings()->setValue ("windowX", 9);
            check (! app.getUserSettings()->save(), "a folder in the way");
            check (openMessageBoxText().contains ("could not save"), "a failed save is shown");
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            // The folder is removed before shut-down so that shut-down's own save has a path to
            // write to.
            settings.deleteRecursively();
            app.shutdown();
        }
        check.exit();
    }
}

TEST_F (StandaloneFilterAppTest, FilesThatCannotBeReadOrWrittenAreShownToTheUser)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (startWithDamagedFiles (home.getMidiMapFile()), ::testing::ExitedWithCode (0), "");
}
