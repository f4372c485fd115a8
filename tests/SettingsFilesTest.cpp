/*
 * Tests the integer settings file and the two managers that own the product and the shared
 * settings. The fixture gives each test an empty temporary folder and a file path inside it. The
 * tests drive IntegerSettingsFile through construction, reads and writes, then check the XML on
 * disk: one attribute per key, damaged files left untouched, empty files treated as absent, keys
 * from concurrent instances merged, and no temporary files. A kill loop starts a child test
 * process that saves again and again, kills it at random moments, and checks that the file is
 * always absent or whole.
 */
#include <gtest/gtest.h>

#include "GlobalSettingsManager.h"
#include "IntegerSettingsFile.h"
#include "SettingsManager.h"
#include "support/ChildTestRun.h"
#include "support/TemporaryHome.h"

namespace
{
    // createTempFile only names an unused path; SetUp turns it into a directory and TearDown
    // removes it with everything inside. The file sits two levels down and is not created here, so
    // tests that write raw text first create its parent.
    struct SettingsFolder : ::testing::Test
    {
        juce::File folder = juce::File::createTempFile ("settings");
        juce::File file = folder.getChildFile ("Vontra DSP").getChildFile ("Settings.xml");

        void SetUp() override { folder.createDirectory(); }
        void TearDown() override { folder.deleteRecursively(); }
    };
}

TEST (SettingsManagers, FirstStartCreatesBothFilesInTheUsersConfigFolder)
{
    // The test program points HOME and XDG_CONFIG_HOME at a fresh folder.
    const auto config = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (config.getFileName(), ".config");

    auto* product = SettingsManager::getInstance();
    auto* global = GlobalSettingsManager::getInstance();
    ASSERT_NE (product, nullptr);
    ASSERT_NE (global, nullptr);
    // A second call must return the same instance.
    EXPECT_EQ (SettingsManager::getInstance(), product);

    const auto productFile = config.getChildFile ("Vontra DSP/Kestrovan/Settings.xml");
    const auto globalFile = config.getChildFile ("Vontra DSP/Settings.xml");
    // The product file lives one folder below the shared file, inside the same parent folder.
    EXPECT_EQ (SettingsManager::getSettingsFile(), productFile);
    EXPECT_EQ (GlobalSettingsManager::getSettingsFile(), globalFile);

    ASSERT_TRUE (productFile.existsAsFile());
    ASSERT_TRUE (globalFile.existsAsFile());
    EXPECT_EQ (juce::XmlDocument::parse (productFile)->getTagName(), "Kestrovan");
    EXPECT_EQ (juce::XmlDocument::parse (globalFile)->getTagName(), "Data");

    // A fresh start must not write any of the news keys; they appear only once set.
    for (auto* key : { "last_update_news_checked" })
        EXPECT_FALSE (product->hasValue (key));
    for (auto* key : { "last_news_checked", "group_DorvoSeries_last_product_news_checked" })
        EXPECT_FALSE (global->hasValue (key));

    global->setIntValue ("last_news_checked", 7);
    // The value is on disk right after the set, with no separate save step.
    EXPECT_EQ (juce::XmlDocument::parse (globalFile)->getIntAttribute ("last_news_checked"), 7);
}

TEST_F (SettingsFolder, ValuesAreIntegersOneAttributeEachRewrittenWhole)
{
    IntegerSettingsFile settings (file, "Data");
    EXPECT_FALSE (settings.hasLoadFailed());
    // A missing key reads as 0.
    EXPECT_EQ (settings.getIntValue ("missing"), 0);

    settings.setIntValue ("last_news_checked", 3);
    settings.setIntValue ("last_news_checked", 12);

    const auto onDisk = juce::XmlDocument::parse (file);
    ASSERT_NE (onDisk, nullptr);
    EXPECT_EQ (onDisk->getTagName(), "Data");
    // Two sets of the same key leave one attribute holding the last value.
    EXPECT_EQ (onDisk->getNumAttributes(), 1);
    EXPECT_EQ (onDisk->getIntAttribute ("last_news_checked"), 12);
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // A fresh instance reads back what the first one wrote.
    EXPECT_EQ (IntegerSettingsFile (file, "Data").getIntValue ("last_news_checked"), 12);
}

TEST_F (SettingsFolder, TextThatIsNoNumberReadsAsZero)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<Data last_news_checked=\"soon\" other=\"42\"/>");

    IntegerSettingsFile settings (file, "Data");
    // A key holding non-numeric text counts as present but reads as 0, while a numeric neighbour
    // still reads normally.
    EXPECT_TRUE (settings.hasValue ("last_news_checked"));
    EXPECT_EQ (settings.getIntValue ("last_news_checked"), 0);
    EXPECT_EQ (settings.getIntValue ("other"), 42);
}

TEST_F (SettingsFolder, ADamagedFileIsNeverOverwritten)
{
    // Whitespace only, plain text and JSON all fail to parse; unlike a zero-byte file, these count
    // as damaged.
    for (const auto* damaged : { " ", "not xml at all", "{\"last\": 1}" })
    {
        SCOPED_TRACE (damaged);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (damaged);

        IntegerSettingsFile settings (file, "Data");
        EXPECT_TRUE (settings.hasLoadFailed());
        EXPECT_FALSE (settings.hasValue ("last"));
        EXPECT_EQ (settings.getIntValue ("last"), 0);

        settings.setIntValue ("last", 5);
        // After a failed load, writes are dropped and the file keeps its damaged bytes exactly.
        EXPECT_EQ (file.loadFileAsString(), juce::String (damaged));
    }
}

TEST_F (SettingsFolder, AnotherRootTagIsAccepted)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<Something last_news_checked=\"4\"/>");
    // The root tag passed to the constructor does not have to match for reading.
    EXPECT_EQ (IntegerSettingsFile (file, "Data").getIntValue ("last_news_checked"), 4);
}

TEST_F (SettingsFolder, TwoProcessesKeepEachOthersKeys)
{
    // Two products running at once each hold their own copy of the shared file.
    IntegerSettingsFile first (file, "Data");
    // Both instances load before either writes, so the second starts with a copy that lacks the
    // first one's key.
    IntegerSettingsFile second (file, "Data");

    first.setIntValue ("last_news_checked", 8);
    second.setIntValue ("group_DorvoSeries_last_product_news_checked", 2);

    const auto onDisk = juce::XmlDocument::parse (file);
    EXPECT_EQ (onDisk->getIntAttribute ("last_news_checked"), 8);
    EXPECT_EQ (onDisk->getIntAttribute ("group_DorvoSeries_last_product_news_checked"), 2);
    // The second write kept the first instance's key, and the second instance now reads it, so
    // each write must merge with what is on disk.
    EXPECT_EQ (second.getIntValue ("last_news_checked"), 8);
}

TEST_F (SettingsFolder, WritesLeaveNoTemporaryFilesBehind)
{
    IntegerSettingsFile settings (file, "Data");
    for (int i = 0; i < 5; ++i)
        settings.setIntValue ("key" + juce::String (i), i);

    // Only the settings file remains in the folder after five writes.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (SettingsFolder, AnEmptyFileIsTreatedAsAbsent)
{
    // What an interrupted first save of earlier versions left behind.
    file.getParentDirectory().createDirectory();
    // create() makes a zero-byte file.
    ASSERT_TRUE (file.create());

    IntegerSettingsFile settings (file, "Data");
    // Zero bytes do not count as a failed load, and the first write replaces them with a whole
    // document.
    EXPECT_FALSE (settings.hasLoadFailed());
    settings.setIntValue ("last_news_checked", 9);

    const auto onDisk = juce::XmlDocument::parse (file);
    ASSERT_NE (onDisk, nullptr);
    EXPECT_EQ (onDisk->getTagName(), "Data");
    EXPECT_EQ (IntegerSettingsFile (file, "Data").getIntValue ("last_news_checked"), 9);
}

TEST_F (SettingsFolder, AFileThatPassesTheCheckButHoldsMoreIsWrittenBackWhole)
{
    // Children, text and comments that the program never writes, as a fuzzer or a hand edit leaves them.
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<Data a=\"1\"><child x=\"y\">text &amp; more</child><!-- note --><e/>tail</Data>");

    IntegerSettingsFile settings (file, "Data");
    ASSERT_FALSE (settings.hasLoadFailed());
    settings.setIntValue ("b", 2);

    const auto onDisk = juce::XmlDocument::parse (file);
    ASSERT_NE (onDisk, nullptr);
    EXPECT_EQ (onDisk->getIntAttribute ("a"), 1);
    EXPECT_EQ (onDisk->getIntAttribute ("b"), 2);
    // Nested element text survives the rewrite, with its entity decoded.
    EXPECT_EQ (onDisk->getChildByName ("child")->getAllSubText(), "text & more");
}

namespace
{
    // Environment variable through which the parent passes the settings path to the child run.
    const juce::String firstSaveVariable { "KESTROVAN_CHILD_FIRST_SETTINGS_SAVE" };

    /** Settings.xml is either absent or a whole document with its root. */
    ::testing::AssertionResult isAbsentOrWhole (const juce::File& file)
    {
        if (! file.exists())
            return ::testing::AssertionSuccess();

        // A zero-byte file counts as damage here, even though a later load accepts it.
        if (file.getSize() == 0)
            return ::testing::AssertionFailure() << "an empty settings file";

        const auto parsed = juce::XmlDocument::parse (file);
        // Anything that does not parse, or that has another root tag, fails and shows its text.
        if (parsed == nullptr || parsed->getTagName() != "Kestrovan")
            return ::testing::AssertionFailure() << "a damaged settings file: " << file.loadFileAsString();

        return ::testing::AssertionSuccess();
    }
}

// The child of the kill loop below: the first save of the settings, over and over.
TEST (SettingsFileKills, ChildSavesTheFirstSettingsOverAndOver)
{
    // The path is empty in a normal run, so this child test skips itself outside the kill loop.
    const auto path = ChildTestRun::getWork (firstSaveVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of KillsDuringTheFirstSaveLeaveNoEmptyOrStrayFile";

    const juce::File file (path);
    // Tells the parent that saving is about to begin, so the kill lands during the loop.
    ChildTestRun::announce ("ready");

    for (int i = 0;; ++i)
    {
        // Deleting first makes every pass a first save; the loop ends only when the process is
        // killed.
        file.deleteFile();
        IntegerSettingsFile settings (file, "Kestrovan");
        settings.setIntValue ("last_update_news_checked", i);
    }
}

TEST (SettingsFileKills, KillsDuringTheFirstSaveLeaveNoEmptyOrStrayFile)
{
    TemporaryHome home;
    const auto folder = home.getConfig().getChildFile ("Vontra DSP").getChildFile ("Kestrovan");
    const auto file = folder.getChildFile ("Settings.xml");
    // A fixed seed makes the kill delays repeat from run to run.
    juce::Random random (2207);

    for (int kill = 0; kill < 40; ++kill)
    {
        SCOPED_TRACE ("kill " + juce::String (kill));
        {
            ChildTestRun child ("SettingsFileKills.ChildSavesTheFirstSettingsOverAndOver", firstSaveVariable,
                                file.getFullPathName());
            ASSERT_TRUE (child.hasStarted());
            ASSERT_TRUE (child.waitForOutput ("ready")) << child.getOutput();
            // Waits 0 to 29 ms before killing, so kills land at different points of the save.
            juce::Thread::sleep (random.nextInt (30));
            child.kill();
        }

        // By here the child is killed and its handle destroyed; the file must be absent or a whole
        // document, never empty or half written.
        ASSERT_TRUE (isAbsentOrWhole (file));

        // The next start reads the file as the killed one left it, and its first
        // write clears away what the killed save left behind.
        IntegerSettingsFile settings (file, "Kestrovan");
        ASSERT_FALSE (settings.hasLoadFailed()) << settings.getLoadError();
        settings.setIntValue ("last_update_news_checked", kill);
        // After one ordinary write the folder must hold the settings file alone, so anything the
        // killed save left behind has been removed.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"),
                   juce::Array<juce::File> { file });
    }
}
