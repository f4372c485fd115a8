/*
 * Tests three parts of preset storage. PresetFileName checks names the user types and turns them
 * into ".xml" files directly inside a folder. AtomicFileWriter writes to a hidden temporary file
 * beside the target and then renames it over the target, either in one write call or in the two
 * steps writeTemporary then replaceTarget. It also removes leftover temporaries that no process
 * holds locked. SharedPresetList finds the presets folder under the documents folder and lists it,
 * and TemporaryHome gives each test its own home so that folder starts empty.
 */
#include <gtest/gtest.h>

#include "AtomicFileWriter.h"
#include "PresetFileName.h"
#include "SharedPresetList.h"
#include "support/ChildTestRun.h"
#include "support/TemporaryHome.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TEST (PresetFileName, RefusesOnlyNamesThatCouldLeaveTheFolderBreakTheFileSystemOrHideWhatTheySay)
{
    // Each forbidden character is tested in the middle of an ordinary name, "Lead<c>2", so only
    // the character itself can cause the refusal.
    const auto withCharacter = [] (juce::juce_wchar c) { return "Lead" + juce::String::charToString (c) + "2"; };

    // The length cases show the limit is counted in UTF-8 bytes: 252 "x" is refused while 251
    // passes, and 126 copies of U+00E4 take 2 bytes each (252 bytes) and are refused, while 125 of
    // them plus "x" make 251 bytes and pass.
    const juce::String refused[] = {
        "", "   ", ".", "..", "../MidiMap", "a/b", "/etc/passwd", "..\\x", "a\\b", "~", "~user", "tab\there",
        "line\nbreak", withCharacter (0x7f),
        withCharacter (0x80), withCharacter (0x85), withCharacter (0x9f),                          // C1 controls
        withCharacter (0x202a), withCharacter (0x202e), withCharacter (0x2066), withCharacter (0x2069), // direction
        withCharacter (0x2028), withCharacter (0x2029),                                            // separators
        withCharacter (0xfffe), withCharacter (0xffff),                                            // not in XML
        juce::String::repeatedString ("x", 252),
        juce::String::repeatedString (juce::String::charToString (0xe4), 126),                      // 252 bytes
    };

    for (const auto& name : refused)
    {
        const auto result = PresetFileName::validate (name);
        // A refusal must also carry a message, so a bare failure with an empty message fails the
        // test.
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

    // 251 bytes plus the four bytes of ".xml" make 255, the longest name the write test below
    // expects to succeed.
    EXPECT_TRUE (PresetFileName::validate (juce::String::repeatedString ("x", 252)).getErrorMessage().contains ("251"));
}

TEST (PresetFileName, ResolvesOnlyToFilesDirectlyInsideTheFolder)
{
    // The test never creates this folder.
    const juce::File folder ("/tmp/kestrovan-presets");
    juce::File file;

    ASSERT_TRUE (PresetFileName::resolve (folder, "Lead", file).wasOk());
    // resolve appends ".xml" to the typed name.
    EXPECT_EQ (file, folder.getChildFile ("Lead.xml"));

    // A file in a subfolder and a file beside the folder both count as outside it.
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
    // Only the first step runs here, which stands for a process killed before the rename.
    ASSERT_TRUE (AtomicFileWriter::writeTemporary (target, data, temporary).wasOk());

    // The process dies here: the rename never happens.
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_TRUE (temporary.existsAsFile());
    // The temporary file sits in the target's own folder, so the rename stays within one file
    // system.
    EXPECT_EQ (temporary.getParentDirectory(), target.getParentDirectory());
    // Without the ".xml" extension and as a hidden file, a half-written temporary does not look
    // like a preset.
    EXPECT_FALSE (temporary.hasFileExtension ("xml"));
    EXPECT_TRUE (temporary.isHidden());

    ASSERT_TRUE (AtomicFileWriter::replaceTarget (temporary, target).wasOk());
    EXPECT_EQ (target.loadFileAsString(), "new content");
    // The rename consumes the temporary file, so no copy remains.
    EXPECT_FALSE (temporary.exists());
}

TEST (AtomicFileWriter, WhatAKilledWriteLeftIsRemovedWhenTheFolderIsNextWrittenOrScanned)
{
    TemporaryHome home;
    const auto presets = SharedPresetList::getPresetsFolder();
    ASSERT_TRUE (presets.createDirectory());

    // Files that only look alike are not the writer's and stay.
    const juce::StringArray othersFiles { ".Lead.xml.writing", ".kestrovan-short.saving", ".kestrovan-ABCDEFGHIJKL.saving",
                                          "kestrovan-abcdefghijkl.saving", "Lead.xml" };
    for (const auto& name : othersFiles)
        ASSERT_TRUE (presets.getChildFile (name).create());

    // Lists only what the writer created, by leaving out the planted names.
    const auto leftBehind = [&]
    {
        juce::StringArray names;
        for (const auto& file : presets.findChildFiles (juce::File::findFiles, false, "*"))
            if (! othersFiles.contains (file.getFileName()))
                names.add (file.getFileName());
        return names;
    };

    juce::File temporary;
    ASSERT_TRUE (AtomicFileWriter::writeTemporary (presets.getChildFile ("Lead.xml"), { "x", 1 }, temporary).wasOk());
    EXPECT_TRUE (AtomicFileWriter::isTemporaryName (temporary.getFileName()));
    ASSERT_EQ (leftBehind(), juce::StringArray { temporary.getFileName() });

    // Nothing holds the temporary file, so scanning the folder removes it.
    SharedPresetList::scanPresetsFolder();
    EXPECT_TRUE (leftBehind().isEmpty());

    // A new orphan is left, then a write to a different file in the same folder must clear it and
    // leave only its own target.
    ASSERT_TRUE (AtomicFileWriter::writeTemporary (presets.getChildFile ("Lead.xml"), { "x", 1 }, temporary).wasOk());
    ASSERT_TRUE (AtomicFileWriter::write (presets.getChildFile ("Crunch.xml"), juce::String ("y")).wasOk());
    EXPECT_EQ (leftBehind(), juce::StringArray { "Crunch.xml" });

    // The look-alikes must survive both the scan and the write.
    for (const auto& name : othersFiles)
        EXPECT_TRUE (presets.getChildFile (name).existsAsFile()) << name;
}

TEST (AtomicFileWriter, ATemporaryFileThatAWriteStillHoldsIsKept)
{
    TemporaryHome home;
    const auto temporary = home.getHome().getChildFile (".kestrovan-abcdefghijkl.saving");
    ASSERT_TRUE (temporary.create());

    // What a write in another process looks like from here: the file, locked.
    const int descriptor = ::open (temporary.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE (descriptor, 0);
    ASSERT_EQ (::flock (descriptor, LOCK_EX), 0);

    AtomicFileWriter::removeStaleTemporaries (home.getHome());
    EXPECT_TRUE (temporary.existsAsFile());

    ::close (descriptor);
    AtomicFileWriter::removeStaleTemporaries (home.getHome());
    EXPECT_FALSE (temporary.exists());
}

TEST (AtomicFileWriter, ALinkPlantedBesideTheTargetIsNeverWrittenThrough)
{
    TemporaryHome home;
    const auto folder = home.getHome().getChildFile ("Presets");
    const auto outside = home.getHome().getChildFile ("elsewhere");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (outside.createDirectory());

    // Links, leading nowhere yet, under the names earlier versions used for their temporary file.
    const auto target = folder.getChildFile ("Lead.xml");
    // Each link lies in the presets folder and points at a missing file in "elsewhere", so opening
    // one for writing would create a file there.
    for (const auto* name : { ".Lead.xml.writing", ".Lead.xml.writing2", ".Lead.xml.writing3" })
        ASSERT_TRUE (outside.getChildFile (name).createSymbolicLink (folder.getChildFile (name), true));

    ASSERT_TRUE (AtomicFileWriter::write (target, juce::String ("preset")).wasOk());

    // "elsewhere" staying empty shows no write went through a link.
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    // The target is a regular file, not one of the links.
    EXPECT_FALSE (target.isSymbolicLink());
    EXPECT_EQ (target.loadFileAsString(), "preset");
}

TEST (AtomicFileWriter, WritesEveryNameTheFileSystemTakes)
{
    TemporaryHome home;

    // Lengths run up to 255 bytes, where the target name alone fills the whole name limit.
    for (const auto length : { 1, 200, 243, 250, 251, 255 })
    {
        // The longest names leave no room for anything added to them.
        const auto target = home.getHome().getChildFile (juce::String::repeatedString ("n", length));
        const auto result = AtomicFileWriter::write (target, juce::String ("content"));
        EXPECT_TRUE (result.wasOk()) << length << ": " << result.getErrorMessage();
        EXPECT_EQ (target.loadFileAsString(), "content") << length;
    }

    // A name too long for the file system says why.
    const auto result = AtomicFileWriter::write (home.getHome().getChildFile (juce::String::repeatedString ("n", 256)),
                                                 juce::String ("content"));
    // At 256 bytes the write fails, and its message must name the cause.
    EXPECT_TRUE (result.getErrorMessage().contains ("too long")) << result.getErrorMessage();
}

namespace
{
    // Carries the target path from the parent test to each child process.
    const juce::String saveTargetVariable { "KESTROVAN_CHILD_SAVE_TARGET" };
    constexpr int savesPerProcess = 200;
}

// The child of the test below: saves one file over and over, and counts what fails.
TEST (AtomicFileWriterProcesses, ChildSavesTheSameFileOverAndOver)
{
    // Empty when the test runs on its own, so the child skips itself.
    const auto path = ChildTestRun::getWork (saveTargetVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of TwoProcessesSavingOneFileNeverFail";

    // Repeating the process id 100 times makes each save a few thousand bytes, so a mixed or torn
    // file would be visible.
    const auto content = "saved by process " + juce::String ((int) ::getpid()) + "\n";
    ChildTestRun::announce ("ready");

    int failures = 0;
    juce::String firstFailure;
    for (int i = 0; i < savesPerProcess; ++i)
    {
        const auto result = AtomicFileWriter::write (juce::File (path), juce::String::repeatedString (content, 100));
        // The post-increment makes the condition true only for the first failure, so only its
        // message is kept.
        if (result.failed() && failures++ == 0)
            firstFailure = result.getErrorMessage();
    }

    ChildTestRun::announce ("failures: " + juce::String (failures) + " " + firstFailure);
}

TEST (AtomicFileWriterProcesses, TwoProcessesSavingOneFileNeverFail)
{
    TemporaryHome home;
    const auto target = home.getHome().getChildFile ("Lead.xml");

    ChildTestRun first ("AtomicFileWriterProcesses.ChildSavesTheSameFileOverAndOver", saveTargetVariable,
                        target.getFullPathName());
    ChildTestRun second ("AtomicFileWriterProcesses.ChildSavesTheSameFileOverAndOver", saveTargetVariable,
                         target.getFullPathName());

    for (auto* child : { &first, &second })
    {
        // The final line must arrive before the exit wait, and its text is kept for the failure
        // report.
        ASSERT_TRUE (child->waitForOutput ("failures: ")) << child->getOutput();
        // Each child gets up to 60000 ms to finish its 200 saves.
        ASSERT_TRUE (child->waitForExit (60000));
        EXPECT_TRUE (child->getOutput().contains ("failures: 0 ")) << child->getOutput();
    }

    const auto saved = target.loadFileAsString();
    // The file must hold one whole save, which begins with the marker and runs past 1000
    // characters.
    EXPECT_TRUE (saved.startsWith ("saved by process ") && saved.length() > 1000) << saved;
    // Only the target remains, so neither process left a temporary behind, even when their saves
    // overlapped.
    EXPECT_EQ (home.getHome().findChildFiles (juce::File::findFiles, false, "*"), juce::Array<juce::File> { target });
}

TEST (AtomicFileWriter, AFailedWriteLeavesTheTargetAndNoTemporaryFile)
{
    TemporaryHome home;
    // The parent folder is missing, so not even the temporary file can be created.
    const auto target = home.getHome().getChildFile ("missing-folder").getChildFile ("Lead.xml");
    EXPECT_TRUE (AtomicFileWriter::write (target, juce::MemoryBlock ("x", 1)).failed());
    EXPECT_FALSE (target.exists());

    // A target that is a folder with content cannot be replaced: the write fails
    // and cleans up after itself.
    const auto folderTarget = home.getHome().getChildFile ("Crunch.xml");
    // create() also makes the missing "Crunch.xml" folder, which leaves a non-empty folder at the
    // target's path.
    folderTarget.getChildFile ("inside").create();
    EXPECT_TRUE (AtomicFileWriter::write (folderTarget, juce::MemoryBlock ("x", 1)).failed());
    // The ".*" pattern matches hidden files, so this checks that the failed write removed its
    // temporary file.
    EXPECT_EQ (home.getHome().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}

TEST (SharedPresetList, FolderFollowsTheDocumentsFolderAndScansSortedIgnoringCase)
{
    TemporaryHome home;
    const auto folder = SharedPresetList::getPresetsFolder();
    EXPECT_EQ (folder, home.getDocuments().getChildFile ("Vontra DSP/Kestrovan/Presets"));

    // Only top-level ".xml" files may be listed: the text file, the hidden one and the nested one
    // are dropped.
    for (const auto* name : { "crunch.xml", "Lead.xml", "alpha.xml", "Beta.xml", "notes.txt", ".Lead.xml.writing",
                              "sub/Inner.xml" })
        folder.getChildFile (name).create();

    juce::StringArray names;
    for (const auto& file : SharedPresetList::scanPresetsFolder())
        names.add (file.getFileName());

    // Case is ignored in sorting, so "Beta" lands between "alpha" and "crunch".
    EXPECT_EQ (names, juce::StringArray ({ "alpha.xml", "Beta.xml", "crunch.xml", "Lead.xml" }));
}

TEST (SharedPresetList, LeavesOutFilesWhoseNamesNoStateCouldHold)
{
    TemporaryHome home;
    const auto folder = SharedPresetList::getPresetsFolder();
    ASSERT_TRUE (folder.createDirectory());

    // Once loaded, the name goes into the host's state, and XML has no way to write U+0001.
    for (const auto& name : { juce::String ("Fine"), juce::String ("Tab\tbed"), "Odd" + juce::String::charToString (1) })
        ASSERT_TRUE (juce::File (folder.getFullPathName() + "/" + name + ".xml").create());

    juce::StringArray names;
    for (const auto& file : SharedPresetList::scanPresetsFolder())
        names.add (file.getFileNameWithoutExtension());

    // A tab can be written in XML, so "Tab\tbed" is listed here even though PresetFileName refuses
    // tabs in newly typed names.
    EXPECT_EQ (names, juce::StringArray ({ "Fine", "Tab\tbed" }));
}
