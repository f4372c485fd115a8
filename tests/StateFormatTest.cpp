#include <gtest/gtest.h>

#include "BinaryXmlContainer.h"
#include "Processor.h"
#include "support/PresetTestHelpers.h"
#include "support/TemporaryHome.h"
#include "support/WrapperTypeScope.h"

using namespace PresetTestHelpers;

namespace
{
    const juce::StringArray inputSideIds { "mono-input", "gate-threshold", "input-gain", "input-transpose" };

    struct StateFormat : ::testing::Test
    {
        TemporaryHome home;
        WrapperTypeScope wrapper { juce::AudioProcessor::wrapperType_VST3 };
    };

    juce::StringArray attributeNames (const juce::XmlElement& xml)
    {
        juce::StringArray names;
        for (int i = 0; i < xml.getNumAttributes(); ++i)
            names.add (xml.getAttributeName (i));
        return names;
    }

    juce::StringArray childIds (const juce::XmlElement& xml)
    {
        juce::StringArray ids;
        for (auto* child : xml.getChildIterator())
            ids.add (child->getStringAttribute ("id"));
        return ids;
    }

    /** Sets every parameter away from its default, so restored values show. */
    void moveEveryParameter (Processor& processor)
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
    }

    juce::String hostStateText (const juce::String& rootAttributes, const juce::String& children)
    {
        return "<PARAMETERS " + rootAttributes + ">" + children + "</PARAMETERS>";
    }
}

TEST_F (StateFormat, BlobIsMagicLengthOneLineOfXmlAndATrailingZero)
{
    Processor processor;
    juce::MemoryBlock block;
    processor.presetManager.getState (block, true);

    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (block.getSize() - 9));
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (bytes + 8, (int) block.getSize() - 9);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith ("<?xml "));
    EXPECT_TRUE (text.fromFirstOccurrenceOf ("?>", false, false).trimStart().startsWith ("<PARAMETERS "));
}

TEST_F (StateFormat, RootAttributesComeInTheirOrderAndOnlyTheNameInPresets)
{
    Processor processor;

    const auto host = stateXml (processor, true);
    ASSERT_NE (host, nullptr);
    EXPECT_EQ (attributeNames (*host),
               juce::StringArray ({ "PresetName", "lastUIWidth", "lastUIHeight", "presetWasModified",
                                    "first-load-pro-tools" }));
    EXPECT_EQ (host->getStringAttribute ("PresetName"), "Default");
    EXPECT_EQ (host->getStringAttribute ("lastUIWidth"), "1250");
    EXPECT_EQ (host->getStringAttribute ("lastUIHeight"), "1000");
    EXPECT_EQ (host->getStringAttribute ("presetWasModified"), "0");
    EXPECT_EQ (host->getStringAttribute ("first-load-pro-tools"), "1");

    const auto preset = stateXml (processor, false);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (attributeNames (*preset), juce::StringArray ({ "PresetName" }));
}

TEST (StateFormatCounts, HostAndPresetFormsHoldTheirParametersInTreeOrder)
{
    struct Case { juce::AudioProcessor::WrapperType wrapper; bool isHostState; int paramCount; };
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_Standalone, true, 19 },
        { juce::AudioProcessor::wrapperType_Standalone, false, 15 },
        { juce::AudioProcessor::wrapperType_VST3, true, 18 },
        { juce::AudioProcessor::wrapperType_VST3, false, 14 },
    };

    TemporaryHome home;
    for (const auto& c : cases)
    {
        WrapperTypeScope wrapper (c.wrapper);
        Processor processor;
        const auto xml = stateXml (processor, c.isHostState);
        ASSERT_NE (xml, nullptr);
        SCOPED_TRACE (juce::String (c.paramCount).toStdString());

        EXPECT_EQ (xml->getNumChildElements(), c.paramCount);

        juce::StringArray expectedIds;
        for (const auto& child : processor.parameters.state)
            if (c.isHostState || ! inputSideIds.contains (child["id"].toString()))
                expectedIds.add (child["id"].toString());
        EXPECT_EQ (childIds (*xml), expectedIds);

        for (auto* child : xml->getChildIterator())
        {
            EXPECT_EQ (child->getTagName(), "PARAM");
            EXPECT_EQ (attributeNames (*child), juce::StringArray ({ "id", "value" }));
        }

        EXPECT_EQ (childIds (*xml).contains ("tunerPitch"), true);
        EXPECT_EQ (childIds (*xml).contains ("studioEnv"), c.wrapper == juce::AudioProcessor::wrapperType_Standalone);
    }
}

TEST_F (StateFormat, HostStateRestoresEveryParameterAndTheStoredFields)
{
    juce::MemoryBlock saved;
    std::map<juce::String, float> expected;
    {
        Processor processor;
        moveEveryParameter (processor);
        processor.presetManager.uiWidth = 1400;
        processor.presetManager.uiHeight = 900;
        processor.getStateInformation (saved);
        expected = allValues (processor);
    }

    Processor processor;
    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (allValues (processor), expected);
    EXPECT_EQ (processor.presetManager.uiWidth, 1400);
    EXPECT_EQ (processor.presetManager.uiHeight, 900);
    EXPECT_TRUE (processor.presetManager.modified);
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Default*");
}

TEST_F (StateFormat, ValuesOutsideARangeEndAtTheNearerEnd)
{
    Processor processor;
    const auto blob = blobOf (hostStateText ("PresetName=\"Clean\"",
                                             "<PARAM id=\"input-gain\" value=\"50\"/>"
                                             "<PARAM id=\"cab-mix\" value=\"-3\"/>"
                                             "<PARAM id=\"input-transpose\" value=\"-40\"/>"
                                             "<PARAM id=\"stomp-on\" value=\"7\"/>"
                                             "<PARAM id=\"kestrovan-gain\" value=\"nan\"/>"));
    setPlainValue (processor, "stomp-on", 0.0f);
    setPlainValue (processor, "kestrovan-gain", 3.0f);

    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (plainValue (processor, "input-gain"), 12.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "cab-mix"), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "input-transpose"), -12.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "stomp-on"), 1.0f);
    EXPECT_NEAR (plainValue (processor, "kestrovan-gain"), 3.0f, 0.05f);
}

TEST_F (StateFormat, NumbersNoConversionHoldsAreIgnoredInStatesAndPresets)
{
    // Each overflows JUCE's own number conversion (its exponent or its int).
    const juce::String values[] { "1e9999999999", "-1e9999999999", "1e-9999999999", "1e99999", "inf", "  ", "3x" };

    for (const auto& value : values)
    {
        SCOPED_TRACE (value);
        const auto children = "<PARAM id=\"kestrovan-gain\" value=\"" + value + "\"/>";

        Processor processor;
        setPlainValue (processor, "kestrovan-gain", 3.0f);
        const auto blob = blobOf (hostStateText ("PresetName=\"\" lastUIWidth=\"" + value + "\" lastUIHeight=\"99999999999\"",
                                                 children));
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_NEAR (plainValue (processor, "kestrovan-gain"), 3.0f, 0.05f);
        EXPECT_EQ (processor.presetManager.uiWidth.load(), processor.presetManager.defaultUiWidth);
        EXPECT_EQ (processor.presetManager.uiHeight.load(), processor.presetManager.defaultUiHeight);

        const auto preset = juce::parseXML (hostStateText ("PresetName=\"Huge\"", children));
        ASSERT_NE (preset, nullptr);
        writePresetFile ("Huge.xml", *preset);
        processor.presetManager.refreshPresetList();
        ASSERT_TRUE (processor.presetManager.loadPreset ("Huge").wasOk());
        EXPECT_NEAR (plainValue (processor, "kestrovan-gain"), 3.0f, 0.05f);
    }
}

TEST_F (StateFormat, MissingAttributesTakeTheirDefaults)
{
    struct Case { juce::String attributes; juce::String shownName; bool modified; int width; int height; bool firstLoad; };
    const Case cases[] = {
        { "", "Default*", true, 1250, 1000, true },
        { "PresetName=\"Clean\" presetWasModified=\"0\"", "Clean", false, 1250, 1000, true },
        { "PresetName=\"Clean\"", "Clean*", true, 1250, 1000, true },
        { "PresetName=\"\" presetWasModified=\"0\"", "Default", false, 1250, 1000, true },
        { "lastUIWidth=\"1600\" presetWasModified=\"0\" first-load-pro-tools=\"0\"", "Default", false, 1600, 1000,
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes.toStdString());
        Processor processor;
        const auto blob = blobOf (hostStateText (c.attributes, {}));
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        auto& manager = processor.presetManager;
        EXPECT_EQ (manager.getCurrentPresetName(), c.shownName);
        EXPECT_EQ (manager.modified.load(), c.modified);
        EXPECT_EQ (manager.uiWidth.load(), c.width);
        EXPECT_EQ (manager.uiHeight.load(), c.height);
        EXPECT_EQ (manager.firstLoadProTools.load(), c.firstLoad);
    }
}

TEST_F (StateFormat, ForeignOrBrokenBlobsChangeNothing)
{
    const auto goodText = hostStateText ("PresetName=\"Clean\" presetWasModified=\"0\" lastUIWidth=\"1500\"",
                                         "<PARAM id=\"kestrovan-gain\" value=\"9\"/>");
    auto noMagic = blobOf (goodText);
    static_cast<char*> (noMagic.getData())[0] = 'X';
    auto zeroLength = blobOf (goodText);
    zeroLength.copyFrom ("\0\0\0\0", 4, 4);
    const auto truncated = juce::MemoryBlock (blobOf (goodText).getData(), 6);
    const auto unparsable = blobOf ("<PARAMETERS PresetName=\"Clean\"><PARAM id=");
    const auto wrongRoot = blobOf ("<SETTINGS PresetName=\"Clean\"><PARAM id=\"kestrovan-gain\" value=\"9\"/></SETTINGS>");
    const auto plainText = juce::MemoryBlock (goodText.toRawUTF8(), goodText.getNumBytesAsUTF8());

    for (const auto* blob : std::initializer_list<const juce::MemoryBlock*> { &noMagic, &zeroLength, &truncated,
                                                                             &unparsable, &wrongRoot, &plainText })
    {
        Processor processor;
        const auto before = allValues (processor);
        processor.setStateInformation (blob->getData(), (int) blob->getSize());

        EXPECT_EQ (allValues (processor), before);
        EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Default");
        EXPECT_FALSE (processor.presetManager.modified);
        EXPECT_EQ (processor.presetManager.uiWidth, 1250);
        EXPECT_FALSE (processor.presetManager.loadingHostState);
        EXPECT_FALSE (processor.presetManager.loadingPreset);
    }

    Processor processor;
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Default");
}

TEST_F (StateFormat, RootTagIsMatchedWithoutRegardToCaseAndUnknownChildrenAreIgnored)
{
    Processor processor;
    const auto blob = blobOf ("<parameters PresetName=\"Clean\" presetWasModified=\"0\">"
                              "<SOMETHING id=\"cab-mix\" value=\"0.25\"/>"
                              "<PARAM id=\"no-such-parameter\" value=\"3\"/>"
                              "<PARAM id=\"kestrovan-low\"/>"
                              "</parameters>");
    const auto low = plainValue (processor, "kestrovan-low");

    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Clean");
    EXPECT_FLOAT_EQ (plainValue (processor, "cab-mix"), 0.25f);
    EXPECT_FLOAT_EQ (plainValue (processor, "kestrovan-low"), low);
}

TEST (StateFormatAcrossWrappers, StandaloneHostStateAppliesInThePlugInWithoutStudioEnvironment)
{
    TemporaryHome home;
    juce::MemoryBlock saved;
    {
        WrapperTypeScope wrapper (juce::AudioProcessor::wrapperType_Standalone);
        Processor standalone;
        setPlainValue (standalone, "studioEnv", 1.0f);
        setPlainValue (standalone, "kestrovan-mid", 8.0f);
        standalone.getStateInformation (saved);
    }

    WrapperTypeScope wrapper (juce::AudioProcessor::wrapperType_VST3);
    Processor plugin;
    plugin.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (plugin.parameters.getParameter ("studioEnv"), nullptr);
    EXPECT_NEAR (plainValue (plugin, "kestrovan-mid"), 8.0f, 0.001f);
    EXPECT_EQ (stateXml (plugin, true)->getNumChildElements(), 18);
}
