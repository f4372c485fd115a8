#include <gtest/gtest.h>

#include "GlobalSettingsManager.h"
#include "IntegerSettingsFile.h"
#include "SettingsManager.h"
#include "support/TemporaryHome.h"

namespace
{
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
    EXPECT_EQ (SettingsManager::getInstance(), product);

    const auto productFile = config.getChildFile ("Vontra DSP/Kestrovan/Settings.xml");
    const auto globalFile = config.getChildFile ("Vontra DSP/Settings.xml");
    EXPECT_EQ (SettingsManager::getSettingsFile(), productFile);
    EXPECT_EQ (GlobalSettingsManager::getSettingsFile(), globalFile);

    ASSERT_TRUE (productFile.existsAsFile());
    ASSERT_TRUE (globalFile.existsAsFile());
    EXPECT_EQ (juce::XmlDocument::parse (productFile)->getTagName(), "Kestrovan");
    EXPECT_EQ (juce::XmlDocument::parse (globalFile)->getTagName(), "Data");

    for (auto* key : { "last_update_news_checked" })
        EXPECT_FALSE (product->hasValue (key));
    for (auto* key : { "last_news_checked", "group_DorvoSeries_last_product_news_checked" })
        EXPECT_FALSE (global->hasValue (key));

    global->setIntValue ("last_news_checked", 7);
    EXPECT_EQ (juce::XmlDocument::parse (globalFile)->getIntAttribute ("last_news_checked"), 7);
}

TEST_F (SettingsFolder, ValuesAreIntegersOneAttributeEachRewrittenWhole)
{
    IntegerSettingsFile settings (file, "Data");
    EXPECT_FALSE (settings.hasLoadFailed());
    EXPECT_EQ (settings.getIntValue ("missing"), 0);

    settings.setIntValue ("last_news_checked", 3);
    settings.setIntValue ("last_news_checked", 12);

    const auto onDisk = juce::XmlDocument::parse (file);
    ASSERT_NE (onDisk, nullptr);
    EXPECT_EQ (onDisk->getTagName(), "Data");
    EXPECT_EQ (onDisk->getNumAttributes(), 1);
    EXPECT_EQ (onDisk->getIntAttribute ("last_news_checked"), 12);
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    EXPECT_EQ (IntegerSettingsFile (file, "Data").getIntValue ("last_news_checked"), 12);
}

TEST_F (SettingsFolder, TextThatIsNoNumberReadsAsZero)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<Data last_news_checked=\"soon\" other=\"42\"/>");

    IntegerSettingsFile settings (file, "Data");
    EXPECT_TRUE (settings.hasValue ("last_news_checked"));
    EXPECT_EQ (settings.getIntValue ("last_news_checked"), 0);
    EXPECT_EQ (settings.getIntValue ("other"), 42);
}

TEST_F (SettingsFolder, ADamagedFileIsNeverOverwritten)
{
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
        EXPECT_EQ (file.loadFileAsString(), juce::String (damaged));
    }
}

TEST_F (SettingsFolder, AnotherRootTagIsAccepted)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<Something last_news_checked=\"4\"/>");
    EXPECT_EQ (IntegerSettingsFile (file, "Data").getIntValue ("last_news_checked"), 4);
}

TEST_F (SettingsFolder, TwoProcessesKeepEachOthersKeys)
{
    // Two products running at once each hold their own copy of the shared file.
    IntegerSettingsFile first (file, "Data");
    IntegerSettingsFile second (file, "Data");

    first.setIntValue ("last_news_checked", 8);
    second.setIntValue ("group_DorvoSeries_last_product_news_checked", 2);

    const auto onDisk = juce::XmlDocument::parse (file);
    EXPECT_EQ (onDisk->getIntAttribute ("last_news_checked"), 8);
    EXPECT_EQ (onDisk->getIntAttribute ("group_DorvoSeries_last_product_news_checked"), 2);
    EXPECT_EQ (second.getIntValue ("last_news_checked"), 8);
}

TEST_F (SettingsFolder, WritesLeaveNoTemporaryFilesBehind)
{
    IntegerSettingsFile settings (file, "Data");
    for (int i = 0; i < 5; ++i)
        settings.setIntValue ("key" + juce::String (i), i);

    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}
