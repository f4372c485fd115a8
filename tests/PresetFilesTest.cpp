#include <gtest/gtest.h>

#include "AtomicFileWriter.h"
#include "PresetFileName.h"
#include "SharedPresetList.h"
#include "support/TemporaryHome.h"

TEST (PresetFileName, RefusesNamesThatCouldLeaveTheFolderOrThatFileSystemsRefuse)
{
    const juce::String refused[] = {
        "", "   ", ".", "..", "../MidiMap", "a/b", "/etc/passwd", "..\\x", "~", "~user", "tab\there",
        "line\nbreak", juce::String::charToString (0x7f), "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b",
        juce::String::repeatedString ("x", 252),
    };

    for (const auto& name : refused)
    {
        const auto result = PresetFileName::validate (name);
        EXPECT_TRUE (result.failed()) << name;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << name;
    }

    const juce::String accepted[] = { "Lead", "Crunch 2", "Default", "...and more", "a.b", "x~", "Läd & Ödl",
                                      juce::String::repeatedString ("x", 251) };
    for (const auto& name : accepted)
        EXPECT_TRUE (PresetFileName::validate (name).wasOk()) << name;
}

TEST (PresetFileName, ResolvesOnlyToFilesDirectlyInsideTheFolder)
{
    const juce::File folder ("/tmp/kestrovan-presets");
    juce::File file;

    ASSERT_TRUE (PresetFileName::resolve (folder, "Lead", file).wasOk());
    EXPECT_EQ (file, folder.getChildFile ("Lead.xml"));

    EXPECT_FALSE (PresetFileName::isDirectlyInside (folder, folder.getChildFile ("sub/Lead.xml")));
    EXPECT_FALSE (PresetFileName::isDirectlyInside (folder, folder.getSiblingFile ("Lead.xml")));
    EXPECT_FALSE (PresetFileName::resolve (folder, "../Lead", file).wasOk());
}

TEST (AtomicFileWriter, ACrashBetweenWriteAndRenameLeavesTheOldContent)
{
    TemporaryHome home;
    const auto target = home.getHome().getChildFile ("Lead.xml");
    ASSERT_TRUE (target.replaceWithText ("old"));

    juce::File temporary;
    const juce::MemoryBlock data ("new content", 11);
    ASSERT_TRUE (AtomicFileWriter::writeTemporary (target, data, temporary).wasOk());

    // The process dies here: the rename never happens.
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_TRUE (temporary.existsAsFile());
    EXPECT_EQ (temporary.getParentDirectory(), target.getParentDirectory());
    EXPECT_FALSE (temporary.hasFileExtension ("xml"));
    EXPECT_TRUE (temporary.isHidden());

    ASSERT_TRUE (AtomicFileWriter::replaceTarget (temporary, target).wasOk());
    EXPECT_EQ (target.loadFileAsString(), "new content");
    EXPECT_FALSE (temporary.exists());
}

TEST (AtomicFileWriter, AFailedWriteLeavesTheTargetAndNoTemporaryFile)
{
    TemporaryHome home;
    const auto target = home.getHome().getChildFile ("missing-folder").getChildFile ("Lead.xml");
    EXPECT_TRUE (AtomicFileWriter::write (target, juce::MemoryBlock ("x", 1)).failed());
    EXPECT_FALSE (target.exists());

    // A target that is a folder with content cannot be replaced: the write fails
    // and cleans up after itself.
    const auto folderTarget = home.getHome().getChildFile ("Crunch.xml");
    folderTarget.getChildFile ("inside").create();
    EXPECT_TRUE (AtomicFileWriter::write (folderTarget, juce::MemoryBlock ("x", 1)).failed());
    EXPECT_EQ (home.getHome().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}

TEST (SharedPresetList, FolderFollowsTheDocumentsFolderAndScansSortedIgnoringCase)
{
    TemporaryHome home;
    const auto folder = SharedPresetList::getPresetsFolder();
    EXPECT_EQ (folder, home.getDocuments().getChildFile ("Vontra DSP/Kestrovan/Presets"));

    for (const auto* name : { "crunch.xml", "Lead.xml", "alpha.xml", "Beta.xml", "notes.txt", ".Lead.xml.writing",
                              "sub/Inner.xml" })
        folder.getChildFile (name).create();

    juce::StringArray names;
    for (const auto& file : SharedPresetList::scanPresetsFolder())
        names.add (file.getFileName());

    EXPECT_EQ (names, juce::StringArray ({ "alpha.xml", "Beta.xml", "crunch.xml", "Lead.xml" }));
}
