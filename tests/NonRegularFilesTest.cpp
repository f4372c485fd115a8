#include <gtest/gtest.h>

#include "BoundedFileReader.h"
#include "IntegerSettingsFile.h"
#include "MidiMapManager.h"
#include "Processor.h"
#include "SharedPresetList.h"
#include "UserDocumentsFolder.h"
#include "XdgUserFolders.h"
#include "support/PresetTestHelpers.h"
#include "support/TemporaryHome.h"
#include "support/WrapperTypeScope.h"

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    bool makePipe (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    /** Runs the work, but gives up on it after a few seconds: a reader stuck
        in a named pipe is set free by a writer that opens and closes the pipe,
        so that a failing test ends instead of hanging. True when it finished. */
    template <typename Work>
    bool finishesPromptly (Work&& work, const juce::Array<juce::File>& pipes)
    {
        auto done = std::async (std::launch::async, std::forward<Work> (work));
        if (done.wait_for (std::chrono::seconds (5)) == std::future_status::ready)
            return true;

        while (done.wait_for (std::chrono::milliseconds (50)) != std::future_status::ready)
            for (const auto& pipe : pipes)
            {
                const int writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close (writer);
            }
        return false;
    }
}

TEST (NonRegularFiles, OnlyPlainFilesAreReadAndNothingWaitsOnAPipe)
{
    TemporaryHome home;
    const auto folder = home.getHome();
    ASSERT_TRUE (folder.getChildFile ("plain.xml").replaceWithText ("<a/>"));
    ASSERT_TRUE (makePipe (folder.getChildFile ("pipe.xml")));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("zero.xml"), false));
    ASSERT_TRUE (folder.getChildFile ("pipe.xml").createSymbolicLink (folder.getChildFile ("to-pipe.xml"), false));
    ASSERT_TRUE (folder.getChildFile ("plain.xml").createSymbolicLink (folder.getChildFile ("to-plain.xml"), false));
    ASSERT_TRUE (folder.getChildFile ("folder.xml").createDirectory());

    struct Case { const char* name; bool read; const char* reason; };
    const Case cases[] {
        { "plain.xml", true, "" },
        { "to-plain.xml", true, "" },
        { "pipe.xml", false, "not a plain file" },
        { "to-pipe.xml", false, "not a plain file" },
        { "zero.xml", false, "not a plain file" },
        { "folder.xml", false, "not found" },
        { "missing.xml", false, "not found" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock data;
        auto result = juce::Result::ok();
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (finishesPromptly ([&] { result = BoundedFileReader::read (file, 1024, data); },
                                       { folder.getChildFile ("pipe.xml") }));
        EXPECT_EQ (result.wasOk(), c.read) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
        EXPECT_EQ (data.toString(), c.read ? "<a/>" : "");
    }
}

TEST (NonRegularFiles, APipeAsTheMidiMapIsReportedAndTheMapLeftAlone)
{
    TemporaryHome home;
    const auto map = home.getMidiMapFile();
    ASSERT_TRUE (makePipe (map));

    bool hasError = false;
    juce::String message;
    ASSERT_TRUE (finishesPromptly ([&]
    {
        MidiMapManager manager;
        hasError = manager.hasFileError();
        message = manager.getFileErrorMessage();
    }, { map }));

    EXPECT_TRUE (hasError);
    EXPECT_TRUE (message.contains ("not a plain file")) << message;
    struct stat status {};
    ASSERT_EQ (::lstat (map.getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_TRUE (S_ISFIFO (status.st_mode)) << "the user's file stays as it is";
}

TEST (NonRegularFiles, APipeAsASettingsFileIsReportedAndLeftAlone)
{
    TemporaryHome home;
    const auto file = home.getConfig().getChildFile ("Vontra DSP").getChildFile ("Settings.xml");
    ASSERT_TRUE (makePipe (file));

    bool failed = false;
    ASSERT_TRUE (finishesPromptly ([&]
    {
        IntegerSettingsFile settings (file, "Data");
        settings.setIntValue ("last_news_checked", 7);
        failed = settings.hasLoadFailed();
    }, { file }));

    EXPECT_TRUE (failed);
    struct stat status {};
    ASSERT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_TRUE (S_ISFIFO (status.st_mode)) << "the user's file stays as it is";
}

TEST (NonRegularFiles, APresetThatBecameAPipeFailsToLoadWithTheReason)
{
    TemporaryHome home;
    WrapperTypeScope plugin { juce::AudioProcessor::wrapperType_VST3 };
    Processor processor;
    auto& manager = processor.presetManager;
    ASSERT_TRUE (manager.savePresetAs ("Lead").wasOk());
    ASSERT_TRUE (manager.savePresetAs ("Clean").wasOk());

    // Listed as a plain file; a pipe by the time it is chosen.
    const auto lead = SharedPresetList::getPresetsFolder().getChildFile ("Lead.xml");
    ASSERT_TRUE (lead.deleteFile());
    ASSERT_TRUE (makePipe (lead));

    auto loaded = juce::Result::ok();
    ASSERT_TRUE (finishesPromptly ([&] { loaded = manager.loadPreset ("Lead"); }, { lead }));
    EXPECT_TRUE (loaded.failed());
    EXPECT_TRUE (loaded.getErrorMessage().contains ("not a plain file")) << loaded.getErrorMessage();
    EXPECT_EQ (manager.getCurrentPresetName(), "Clean");

    // A pipe is not offered at all once the folder is scanned again.
    manager.refreshPresetList();
    EXPECT_EQ (manager.getPresetNames(), juce::StringArray { "Clean" });
}

TEST (NonRegularFiles, TheUserDirsFileIsReadBoundedAndOnlyWhenPlain)
{
    TemporaryHome home;
    unsetenv ("XDG_DOCUMENTS_DIR");
    const auto userDirs = home.getConfig().getChildFile ("user-dirs.dirs");
    ASSERT_TRUE (home.getHome().getChildFile ("Docs").createDirectory());
    const auto documents = home.getDocuments(), docs = home.getHome().getChildFile ("Docs");

    struct Case { const char* what; std::function<bool()> make; juce::File expected; };
    const Case cases[] {
        { "plain file", [&] { return userDirs.replaceWithText ("# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"); }, docs },
        { "pipe", [&] { return makePipe (userDirs); }, documents },
        { "link to /dev/zero", [&] { return juce::File ("/dev/zero").createSymbolicLink (userDirs, false); }, documents },
        { "too large", [&] { return userDirs.replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
                                                              + juce::String::repeatedString ("#", 100000)); }, documents },
        { "not UTF-8", [&] { return userDirs.replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n")
                                    && userDirs.appendData ("\xc0\x80", 2); }, documents },
        { "missing", [&] { return true; }, documents },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ::unlink (userDirs.getFullPathName().toRawUTF8());
        ASSERT_TRUE (c.make());

        juce::File found, applicationData;
        ASSERT_TRUE (finishesPromptly ([&]
        {
            found = UserDocumentsFolder::get();
            applicationData = XdgUserFolders::applicationData();
        }, { userDirs }));
        EXPECT_EQ (found.getFullPathName(), c.expected.getFullPathName());
        EXPECT_EQ (applicationData.getFullPathName(), home.getConfig().getFullPathName());
    }
    ::unlink (userDirs.getFullPathName().toRawUTF8());
}
