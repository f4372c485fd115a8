#include <gtest/gtest.h>

#include "AtomicFileWriter.h"
#include "PresetFileName.h"
#include "SharedPresetList.h"
#include "support/TemporaryHome.h"

TEST (PresetFileName, RefusesOnlyNamesThatCouldLeaveTheFolderBreakTheFileSystemOrHideWhatTheySay)
{
    const auto withCharacter = [] (juce::juce_wchar c) { return "Lead" + juce::String::charToString (c) + "2"; };

    const juce::String refused[] = {
        "", "   ", ".", "..", "../MidiMap", "a/b", "/etc/passwd", "..\\x", "a\\b", "~", "~user", "tab\there",
        "line\nbreak", withCharacter (0x7f),
        withCharacter (0x80), withCharacter (0x85), withCharacter (0x9f),                          // C1 controls
        withCharacter (0x202a), withCharacter (0x202e), withCharacter (0x2066), withCharacter (0x2069), // direction
        withCharacter (0x2028), withCharacter (0x2029),                                            // separators
        juce::String::repeatedString ("x", 252),
        juce::String::repeatedString (juce::String::charToString (0xe4), 126),                      // 252 bytes
    };

    for (const auto& name : refused)
    {
        const auto result = PresetFileName::validate (name);
        EXPECT_TRUE (result.failed()) << name;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << name;
    }

    // Everything Linux file names take is the user's choice, as typed.
    const juce::String accepted[] = {
        "Lead", "Crunch 2", "Default", "...and more", "a.b", "x~", juce::CharPointer_UTF8 ("L\u00e4d & \u00d6dl"),
        "Riff: Lead", "Verse: clean", "a*b", "what?", "\"quoted\"", "<tag>", "a|b",
        withCharacter (0xa0), withCharacter (0x200f),
        juce::String::repeatedString ("x", 251),
        juce::String::repeatedString (juce::String::charToString (0xe4), 125) + "x",
    };
    for (const auto& name : accepted)
        EXPECT_TRUE (PresetFileName::validate (name).wasOk()) << name;

    EXPECT_TRUE (PresetFileName::validate (juce::String::repeatedString ("x", 252)).getErrorMessage().contains ("251"));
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
