/*
 * Feeds one set of damaged XML texts to each reader of user data and checks that a failed read is
 * reported and changes nothing. The readers are the host state blob, a preset file, the MIDI map,
 * an integer settings file and the standalone application's settings. hostileTexts builds the
 * inputs, and the fixtures give each test a temporary home and a wrapper type that is put back
 * when the fixture ends. For files, each loop writes the text first, then builds or asks the
 * reader, then compares the file's bytes with what was written, so any write back would show.
 */
#include <gtest/gtest.h>

#include "IntegerSettingsFile.h"
#include "MidiMapManager.h"
#include "Processor.h"
#include "VontraStandaloneFilterApp.h"
#include "support/PresetTestHelpers.h"
#include "support/TemporaryHome.h"
#include "support/WrapperTypeScope.h"

using namespace PresetTestHelpers;

namespace
{
    juce::MemoryBlock bytesOf (const char* text, size_t size) { return juce::MemoryBlock (text, size); }
    juce::MemoryBlock bytesOf (const char* text) { return bytesOf (text, std::strlen (text)); }

    // Writes depth opening tags and then as many closing ones: depth 2 gives "<a><a></a></a>", and
    // 20,000 gives 140,000 bytes.
    juce::MemoryBlock nestedElements (int depth)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < depth; ++i)
            out << "<a>";
        for (int i = 0; i < depth; ++i)
            out << "</a>";
        return out.getMemoryBlock();
    }

    struct HostileText
    {
        const char* what;
        juce::MemoryBlock bytes;
    };

    /** Texts that took JUCE's own XML reader out of its buffer, into an endless
        loop, through the stack or to a null pointer. */
    std::vector<HostileText> hostileTexts()
    {
        // The NUL case passes its size, 23 bytes, because strlen would stop at the NUL: 18 bytes
        // before it, the NUL, and 4 after.
        return {
            { "an invalid UTF-8 byte after the first tag", bytesOf ("<R>\xff") },
            { "an empty processing instruction before text", bytesOf ("<a><?" "?>b") },
            { "elements nested 20,000 deep", nestedElements (20000) },
            { "a document cut off inside nested elements", bytesOf ("<PROPERTIES><VALUE name=\"f\"><D>p<E><E></") },
            { "an unterminated attribute value", bytesOf ("<Kestrovan a=\"1") },
            { "an unterminated entity", bytesOf ("<Kestrovan>&am") },
            { "a NUL byte inside the text", bytesOf ("<Kestrovan a=\"1\"/>\0<b/>", 23) },
        };
    }

    juce::MemoryBlock contentOf (const juce::File& file)
    {
        juce::MemoryBlock content;
        file.loadFileAsData (content);
        return content;
    }

    void writeFile (const juce::File& file, const juce::MemoryBlock& content)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize()));
    }

    struct HostileXml : ::testing::Test
    {
        TemporaryHome home;
        WrapperTypeScope wrapper { juce::AudioProcessor::wrapperType_VST3 };
    };

    /** The standalone application sets the process-wide wrapper type: it goes back afterwards. */
    struct StandaloneHostileXml : HostileXml
    {
        // Built after the base's VST3 scope and destroyed before it, so the wrapper type is
        // Undefined inside the test and is restored in reverse order, first to VST3 and then to
        // what it was before.
        WrapperTypeScope undefined { juce::AudioProcessor::wrapperType_Undefined };
    };
}

TEST_F (HostileXml, AHostStateBlobThatFailsLeavesTheCurrentState)
{
    Processor processor;
    // A gain away from its default, with modified cleared, so any change a failed load makes shows
    // in allValues.
    setPlainValue (processor, "kestrovan-gain", 6.5f);
    processor.presetManager.modified = false;
    const auto before = allValues (processor);
    const auto name = processor.presetManager.getCurrentPresetName();

    for (const auto& hostile : hostileTexts())
    {
        SCOPED_TRACE (hostile.what);
        const auto blob = blobOf (hostile.bytes);
        // Every text goes into the same processor in turn, so the state must survive all of them,
        // not just one.
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        EXPECT_EQ (allValues (processor), before);
        EXPECT_EQ (processor.presetManager.getCurrentPresetName(), name);
    }
}

TEST_F (HostileXml, APresetFileThatFailsIsReportedAndLeftAsItIs)
{
    Processor processor;
    auto& manager = processor.presetManager;
    setPlainValue (processor, "kestrovan-gain", 6.5f);
    manager.modified = false;
    const auto before = allValues (processor);

    for (const auto& hostile : hostileTexts())
    {
        SCOPED_TRACE (hostile.what);
        // The same file is overwritten with each text, and refreshPresetList lets loadPreset find
        // it by name.
        const auto file = presetsFolder().getChildFile ("Hostile.xml");
        const auto content = blobOf (hostile.bytes);
        writeFile (file, content);
        manager.refreshPresetList();

        const auto loaded = manager.loadPreset ("Hostile");
        EXPECT_TRUE (loaded.failed());
        EXPECT_TRUE (loaded.getErrorMessage().contains ("\"Hostile\" could not be loaded")) << loaded.getErrorMessage();
        EXPECT_EQ (allValues (processor), before);
        // The name stays "Default", so a failed load does not take on the file's name.
        EXPECT_EQ (manager.getCurrentPresetName(), "Default");
        // The failed file keeps its bytes and is neither repaired nor removed.
        EXPECT_EQ (contentOf (file), content);
    }
}

TEST_F (HostileXml, AMidiMapThatFailsIsReportedAndNeverWritten)
{
    const auto file = MidiMapManager::getMapFolder().getChildFile ("MidiMap.xml");

    for (const auto& hostile : hostileTexts())
    {
        SCOPED_TRACE (hostile.what);
        writeFile (file, hostile.bytes);

        // A new map for each text reads the file while it is built, since hasFileError is checked
        // straight after.
        MidiMapManager map;
        EXPECT_TRUE (map.hasFileError());
        EXPECT_TRUE (map.getFileErrorMessage().contains ("could not be read")) << map.getFileErrorMessage();
        // Both calls change the map, yet the file must still hold the damaged bytes afterwards.
        map.recordLearnedMapping ("C7", "input-gain");
        map.clearTarget ("input-gain");
        EXPECT_EQ (contentOf (file), hostile.bytes);
    }
}

TEST_F (HostileXml, ASettingsFileThatFailsIsReportedAndNeverWritten)
{
    const auto file = home.getConfig().getChildFile ("Vontra DSP").getChildFile ("Settings.xml");

    for (const auto& hostile : hostileTexts())
    {
        SCOPED_TRACE (hostile.what);
        writeFile (file, hostile.bytes);

        IntegerSettingsFile settings (file, "Data");
        EXPECT_TRUE (settings.hasLoadFailed());
        EXPECT_TRUE (settings.getLoadError().contains ("could not be read")) << settings.getLoadError();
        // A failed file reads as empty, so a missing key gives 0.
        EXPECT_EQ (settings.getIntValue ("last_news_checked"), 0);
        // Setting a value after a failed load must not replace the file.
        settings.setIntValue ("last_news_checked", 3);
        EXPECT_EQ (contentOf (file), hostile.bytes);
    }
}

TEST_F (StandaloneHostileXml, ASettingsFileThatFailsIsSetAsideBeforeJuceReadsIt)
{
    const auto file = juce::VontraStandaloneFilterApp::getPropertiesOptions().getDefaultFile();
    // Where the app moves a file it can't read: the settings file's name plus ".unreadable".
    const auto setAside = file.getSiblingFile (file.getFileName() + ".unreadable");

    // The list plus one text that parses, but whose stored value unescapes to the empty processing
    // instruction before text from the list.
    auto texts = hostileTexts();

    // A file that reads, holding a text JUCE's save would hand to its own reader.
    texts.push_back ({ "a stored text that is damaged XML",
                       bytesOf ("<PROPERTIES><VALUE name=\"lastStateFile\" val=\"&lt;a&gt;&lt;??&gt;b\"/></PROPERTIES>") });

    for (const auto& hostile : texts)
    {
        SCOPED_TRACE (hostile.what);
        // Cleared each time, so the check below sees only this text's bytes.
        setAside.deleteFile();
        writeFile (file, hostile.bytes);

        juce::VontraStandaloneFilterApp app;
        // The app starts with no settings at all, has moved the damaged file aside byte for byte,
        // and has a notice to show.
        EXPECT_EQ (app.getUserSettings()->getAllProperties().size(), 0);
        EXPECT_EQ (contentOf (setAside), hostile.bytes);
        EXPECT_TRUE (app.getSettingsNotice().isNotEmpty());

        // Once the file is set aside the settings are writable again, so setting a value and
        // saving succeeds.
        app.getUserSettings()->setValue ("windowX", 3);
        EXPECT_TRUE (app.getUserSettings()->save());
    }
}
