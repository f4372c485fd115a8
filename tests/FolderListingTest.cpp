/*
 * Checks FolderListing, which lists a folder's entries by kind, wildcard and rules for hidden
 * names, and the preset scan built on it. Files are created through the C library, so their names
 * hold exactly the given bytes, including bytes that are not valid UTF-8. The tests check which
 * names are listed or skipped, that a skipped file stays on disk, and that the skip report on
 * stderr is written once per file even when four threads scan at once.
 */
#include <gtest/gtest.h>

#include "AtomicFileWriter.h"
#include "FolderListing.h"
#include "SharedPresetList.h"
#include "support/TemporaryHome.h"

#include <atomic>
#include <fcntl.h>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** The name made with the C library, byte for byte: JUCE cannot even spell some of them. */
    bool createRawFile (const juce::File& folder, const std::string& name)
    {
        const auto path = std::string (folder.getFullPathName().toRawUTF8()) + "/" + name;
        // O_EXCL makes creation fail if the name already exists, so two cases that produced the
        // same file would stop the test instead of sharing one file.
        const int descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor < 0)
            return false;
        // Nine bytes is the length of <PRESET/>, so a short write counts as a failure; close runs
        // either way.
        const bool written = ::write (descriptor, "<PRESET/>", 9) == 9;
        return ::close (descriptor) == 0 && written;
    }

    /** An overlong NUL, then enough letters that JUCE's copy of the name runs far past its buffer. */
    std::string overlongNulName()
    {
        return "\xc0\x80" + std::string (240, 'A') + ".xml";
    }

    juce::StringArray sortedNames (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& file : files)
            names.add (file.getFileName());
        // The sort is case-sensitive (ignoreCase is false), so the comparison does not depend on
        // the order the listing returns.
        names.sort (false);
        return names;
    }
}

TEST (FolderListing, NamesThatAreNotValidUtf8AreSkippedAndTheRestListed)
{
    struct Case { std::string name; bool listed; };
    const Case cases[] {
        { "plain.xml", true },
        { "L\xc3\xa4" "d.xml", true },                          // U+00E4
        { "\xe2\x82\xac.xml", true },                           // U+20AC
        { "\xf0\x9f\x8e\xb8.xml", true },                       // U+1F3B8
        { "\xf4\x8f\xbf\xbf.xml", true },                       // U+10FFFF, the last code point
        { overlongNulName(), false },
        { "\xc0\x80.xml", false },                              // overlong NUL, short
        { "\xc1\xbf.xml", false },                              // overlong "?"
        { "\xe0\x80\xaf.xml", false },                          // overlong "/" in three bytes
        { "\xf0\x80\x80\xaf.xml", false },                      // overlong "/" in four bytes
        { "\xed\xa0\x80.xml", false },                          // a surrogate, U+D800
        { "\xed\xbf\xbf.xml", false },                          // a surrogate, U+DFFF
        { "\xf4\x90\x80\x80.xml", false },                      // U+110000
        { "\xf8\x88\x80\x80\x80.xml", false },                  // five-byte form
        { "cut\xe2\x82.xml", false },                           // truncated sequence
        { "lone\x80.xml", false },                              // continuation byte alone
        { "end\xff.xml", false },
    };

    TemporaryHome home;
    const auto folder = home.getHome().getChildFile ("listed");
    ASSERT_TRUE (folder.createDirectory());

    juce::StringArray expected;
    for (const auto& c : cases)
    {
        ASSERT_TRUE (createRawFile (folder, c.name)) << juce::String (juce::CharPointer_UTF8 (c.name.c_str())).length();
        // Only names marked as listed go into the expectation, so every other case must be missing
        // from the listing.
        if (c.listed)
            expected.add (juce::String::fromUTF8 (c.name.c_str()));
    }
    expected.sort (false);

    // With the default filter ({}), every validly named file created here is expected in the
    // listing.
    EXPECT_EQ (sortedNames (FolderListing::list (folder, {})), expected);
}

TEST (FolderListing, TheFiltersChooseKindWildcardAndHiddenNames)
{
    TemporaryHome home;
    const auto folder = home.getHome().getChildFile ("listed");
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    // Each entry tests one rule: a dot-hidden name, a name starting with ~ and a non-xml
    // extension, along with a subfolder, a FIFO, a link to a.xml and a link to a missing file.
    for (const auto* name : { "a.xml", "b.txt", ".hidden.xml", "~home.xml" })
        ASSERT_TRUE (createRawFile (folder, name));
    ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe.xml").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (folder.getChildFile ("a.xml").createSymbolicLink (folder.getChildFile ("link.xml"), false));
    ASSERT_TRUE (folder.getChildFile ("gone.xml").createSymbolicLink (folder.getChildFile ("dangling.xml"), false));

    struct Case { FolderListing::Filter filter; juce::StringArray expected; };
    // As the cases show, the third field lets dot-hidden names in. The fourth lets a link count by
    // its target, so link.xml counts as a regular file while dangling.xml never does.
    // Kind::everything lists links, the dangling link and the FIFO either way, and a semicolon
    // joins two wildcards.
    const Case cases[] {
        { { FolderListing::Kind::regularFiles, "*", true, true },
          { ".hidden.xml", "a.xml", "b.txt", "link.xml", "~home.xml" } },
        { { FolderListing::Kind::regularFiles, "*.xml", false, true }, { "a.xml", "link.xml", "~home.xml" } },
        { { FolderListing::Kind::regularFiles, "*.xml", true, false }, { ".hidden.xml", "a.xml", "~home.xml" } },
        { { FolderListing::Kind::regularFiles, "a*;b*", true, true }, { "a.xml", "b.txt" } },
        { { FolderListing::Kind::folders, "*", true, true }, { "sub" } },
        { { FolderListing::Kind::everything, "*.xml", true, false },
          { ".hidden.xml", "a.xml", "dangling.xml", "link.xml", "pipe.xml", "~home.xml" } },
    };

    for (const auto& c : cases)
    {
        const auto found = FolderListing::list (folder, c.filter);
        EXPECT_EQ (sortedNames (found), c.expected) << c.filter.wildcard;
        // Every result must be a direct child of the listed folder.
        for (const auto& file : found)
            EXPECT_EQ (file.getParentDirectory(), folder) << file.getFullPathName();
    }

    // A missing folder and a default File both give an empty list rather than an error.
    EXPECT_TRUE (FolderListing::list (folder.getChildFile ("missing"), {}).isEmpty());
    EXPECT_TRUE (FolderListing::list (juce::File(), {}).isEmpty());
}

TEST (FolderListing, APresetsFolderWithAnOverlongNulNameIsScannedAndWrittenSafely)
{
    TemporaryHome home;
    const auto presets = SharedPresetList::getPresetsFolder();
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (createRawFile (presets, overlongNulName()));
    ASSERT_TRUE (createRawFile (presets, "Lead.xml"));

    // The scan (which also clears what killed saves left) and a save into the folder.
    EXPECT_EQ (sortedNames (SharedPresetList::scanPresetsFolder()), juce::StringArray { "Lead.xml" });
    // A save through AtomicFileWriter into the same folder must succeed, and its file must appear
    // in the next scan beside Lead.xml.
    ASSERT_TRUE (AtomicFileWriter::write (presets.getChildFile ("Crunch.xml"), juce::String ("<PRESET/>")).wasOk());
    EXPECT_EQ (sortedNames (SharedPresetList::scanPresetsFolder()), (juce::StringArray { "Crunch.xml", "Lead.xml" }));

    // The strange file is the user's: it stays.
    EXPECT_EQ (::access ((std::string (presets.getFullPathName().toRawUTF8()) + "/" + overlongNulName()).c_str(), F_OK), 0);
}

TEST (FolderListing, EachSkippedFileIsReportedOncePerProcessHoweverOftenAndByHowManyThreadsItIsScanned)
{
    TemporaryHome home;
    const auto folder = SharedPresetList::getPresetsFolder();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (createRawFile (folder, "\xc0\x80 nul.xml"));         // not UTF-8
    ASSERT_TRUE (createRawFile (folder, "Odd \xef\xbf\xbe.xml"));     // U+FFFE
    ASSERT_TRUE (createRawFile (folder, "Odd \xef\xbf\xbf.xml"));     // U+FFFF
    ASSERT_TRUE (createRawFile (folder, "Fine.xml"));

    // Every instance of a host's scan, all starting at once (their reports
    // meet: no line may run into another), and each scans more than once.
    ::testing::internal::CaptureStderr();
    // Each thread decrements the counter and spins until it reaches zero, so all four start
    // scanning at about the same moment.
    std::atomic<int> waiting { 4 };
    std::vector<std::thread> instances;
    for (int i = 0; i < 4; ++i)
        instances.emplace_back ([&waiting]
        {
            --waiting;
            while (waiting.load() > 0) {}

            // Four threads with three scans each make twelve scans, yet only three report lines
            // may appear, one for each skipped file.
            for (int scan = 0; scan < 3; ++scan)
                EXPECT_EQ (sortedNames (SharedPresetList::scanPresetsFolder()), juce::StringArray { "Fine.xml" });
        });
    for (auto& instance : instances)
        instance.join();

    // The lines are sorted before the comparison because the order in which the threads report is
    // not fixed; a line that ran into another would fail to match.
    auto lines = juce::StringArray::fromLines (juce::String (::testing::internal::GetCapturedStderr()));
    lines.removeEmptyStrings();
    lines.sort (false);

    // Each report quotes the name with its undecodable bytes written as backslash-x escapes, then
    // gives the folder and the reason; there are two reasons, one for invalid UTF-8 and one for
    // U+FFFE and U+FFFF.
    const auto where = "\" in " + folder.getFullPathName() + ": ";
    EXPECT_EQ (lines, (juce::StringArray {
        "Kestrovan: skipped \"Odd \\xef\\xbf\\xbe.xml" + where + "a preset's name cannot hold control characters, U+FFFE or U+FFFF",
        "Kestrovan: skipped \"Odd \\xef\\xbf\\xbf.xml" + where + "a preset's name cannot hold control characters, U+FFFE or U+FFFF",
        "Kestrovan: skipped \"\\xc0\\x80 nul.xml" + where + "the name is not valid UTF-8" }));
}
