#include <gtest/gtest.h>

#include "MidiMapManager.h"
#include "support/AllocationCounter.h"
#include "support/ScopedTmpfs.h"
#include "support/TemporaryHome.h"

#include <sys/stat.h>

namespace
{
    juce::File mapFileIn (const TemporaryHome& home)
    {
        return home.getDocuments().getChildFile ("Vontra DSP").getChildFile ("Kestrovan").getChildFile ("MidiMap.xml");
    }

    void writeMapFile (const TemporaryHome& home, const juce::String& text)
    {
        const auto file = mapFileIn (home);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    using Mappings = std::vector<std::pair<juce::String, juce::String>>; // target, key

    /** The file's attributes in document order, as the program wrote them. */
    Mappings attributesOf (const juce::File& file)
    {
        Mappings result;
        if (auto xml = juce::parseXML (file))
            for (int i = 0; i < xml->getNumAttributes(); ++i)
                result.emplace_back (xml->getAttributeName (i), xml->getAttributeValue (i));
        return result;
    }

    /** A stand-in for a MIDI menu: a component whose child label shows the key. */
    struct MenuWithLabel : juce::Component
    {
        MenuWithLabel() { addAndMakeVisible (label); label.setText ("C7", juce::dontSendNotification); }
        juce::Label label;
    };

    juce::String presetTarget (const juce::String& name)
    {
        return "set_preset_" + name.replace (" ", "-_-");
    }
}

TEST (MidiMap, FirstStartCreatesAnEmptyMapFile)
{
    TemporaryHome home;
    MidiMapManager map;

    const auto file = mapFileIn (home);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (map.getMapFile(), file);
    EXPECT_FALSE (map.hasFileError());
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Kestrovan_MidiMap");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), 0);
    EXPECT_EQ (map.getMidiKeyForTarget ("input-gain"), "---");
}

TEST (MidiMap, AMapThatCannotBeCreatedSaysWhyFirstAndNotThatAFileIsMissing)
{
    TemporaryHome home;
    ScopedTmpfs readOnlyDocuments (home.getDocuments(), "64k", ScopedTmpfs::Access::readOnly);
    KESTROVAN_MOUNT_OR_SKIP (readOnlyDocuments);

    MidiMapManager map;
    EXPECT_TRUE (map.hasFileError());
    const auto message = map.getFileErrorMessage();
    EXPECT_TRUE (message.startsWith ("Read-only file system: ")) << message;
    EXPECT_FALSE (message.contains ("not found")) << message;
    EXPECT_TRUE (message.contains ("Vontra DSP")) << message;
}

TEST (MidiMap, MappingsSurviveARestart)
{
    TemporaryHome home;
    const Mappings learned { { "input-gain", "C7" }, { "cab-on", "P3" }, { "stomp-on", "C64_127" },
                             { "set_preset_My-_-Tone", "P1" }, { "switch_preset_next", "C20_127" } };
    {
        MidiMapManager map;
        for (const auto& [target, key] : learned)
            map.recordLearnedMapping (key, target);
    }

    MidiMapManager reloaded;
    for (const auto& [target, key] : learned)
    {
        EXPECT_EQ (reloaded.getMidiKeyForTarget (target), key);
        EXPECT_EQ (reloaded.findTarget (key), target);
    }
    EXPECT_EQ (attributesOf (reloaded.getMapFile()), learned);
}

TEST (MidiMap, LearnedKeysClearTheMappingsTheyConflictWith)
{
    struct Case
    {
        const char* rule;
        Mappings before;            // learned in this order
        juce::String key, target;   // then this one
        Mappings expected;          // the file afterwards, in order
    };

    const Case cases[] = {
        { "a key moves to its new target",
          { { "input-gain", "C7" } }, "C7", "output-gain",
          { { "input-gain", "" }, { "output-gain", "C7" } } },
        { "a valued key clears its controller's plain key",
          { { "input-gain", "C64" } }, "C64_127", "stomp-on",
          { { "input-gain", "" }, { "stomp-on", "C64_127" } } },
        { "a plain controller key clears every valued key of that controller",
          { { "stomp-on", "C64_127" }, { "cab-on", "C64_0" } }, "C64", "input-gain",
          { { "stomp-on", "" }, { "cab-on", "" }, { "input-gain", "C64" } } },
        { "controllers that only share leading digits are left alone",
          { { "cab-mix", "C70" }, { "cab-on", "C71_5" }, { "stomp-on", "C7_3" } }, "C7", "input-gain",
          { { "cab-mix", "C70" }, { "cab-on", "C71_5" }, { "stomp-on", "" }, { "input-gain", "C7" } } },
        { "different values of one controller drive different targets",
          { { "cab-on", "C64_0" } }, "C64_127", "stomp-on",
          { { "cab-on", "C64_0" }, { "stomp-on", "C64_127" } } },
        { "a target keeps one key",
          { { "input-gain", "C7" } }, "C8", "input-gain",
          { { "input-gain", "C8" } } },
        { "program keys conflict only with themselves",
          { { "cab-on", "P3" }, { "stomp-on", "P30" }, { "power-amp-on", "C3" } }, "P3", "kestrovan-boost",
          { { "cab-on", "" }, { "stomp-on", "P30" }, { "power-amp-on", "C3" }, { "kestrovan-boost", "P3" } } },
    };

    for (const auto& c : cases)
    {
        TemporaryHome home;
        {
            MidiMapManager map;
            for (const auto& [target, key] : c.before)
                map.recordLearnedMapping (key, target);
            map.recordLearnedMapping (c.key, c.target);

            EXPECT_EQ (attributesOf (map.getMapFile()), c.expected) << c.rule;
            EXPECT_EQ (map.findTarget (c.key), c.target) << c.rule;
            for (const auto& [target, key] : c.expected)
                EXPECT_EQ (map.getMidiKeyForTarget (target), key.isEmpty() ? "---" : key) << c.rule;
            for (const auto& [target, key] : c.before)
            {
                if (key != c.key && map.getMidiKeyForTarget (target) != key)
                {
                    EXPECT_EQ (map.findTarget (key), "") << c.rule << ": " << key;
                }
            }
        }

        // The same mappings drive the messages after a restart.
        // Keys that lost their target stay without one.
        MidiMapManager reloaded;
        std::map<juce::String, juce::String> expectedTargetOfKey;
        for (const auto& [target, key] : c.expected)
        {
            EXPECT_EQ (reloaded.getMidiKeyForTarget (target), key.isEmpty() ? "---" : key) << c.rule;
            if (key.isNotEmpty())
                expectedTargetOfKey[key] = target;
        }
        for (const auto& [target, key] : c.before)
        {
            EXPECT_EQ (reloaded.findTarget (key), expectedTargetOfKey[key]) << c.rule << ": " << key;
        }
    }
}

TEST (MidiMap, ConflictsShowNoKeyInTheMenusOfClearedTargets)
{
    TemporaryHome home;
    MidiMapManager map;
    MenuWithLabel inputGainMenu;
    map.registerMidiMenu ("input-gain", &inputGainMenu);

    map.recordLearnedMapping ("C7", "input-gain");
    map.recordLearnedMapping ("C7", "output-gain");

    EXPECT_EQ (inputGainMenu.label.getText(), "---");
    EXPECT_EQ (map.getMidiKeyForTarget ("input-gain"), "---");
    EXPECT_EQ (map.getMidiKeyForTarget ("output-gain"), "C7");

    // A menu destroyed since it registered is forgotten, not written to.
    {
        MenuWithLabel shortLived;
        map.registerMidiMenu ("output-gain", &shortLived);
    }
    map.clearTarget ("output-gain");
    EXPECT_EQ (map.findTarget ("C7"), "");
}

TEST (MidiMap, ClearingATargetEmptiesItsKeyAndKeepsItsAttribute)
{
    TemporaryHome home;
    MidiMapManager map;
    MenuWithLabel stompMenu;
    map.registerMidiMenu ("stomp-on", &stompMenu);
    map.recordLearnedMapping ("C7", "input-gain");
    map.recordLearnedMapping ("C64_127", "stomp-on");

    map.clearTarget ("stomp-on");
    EXPECT_EQ (stompMenu.label.getText(), "---");
    EXPECT_EQ (map.findTarget ("C64_127"), "");
    EXPECT_EQ (attributesOf (map.getMapFile()), (Mappings { { "input-gain", "C7" }, { "stomp-on", "" } }));

    // A target without a key gets its empty attribute and nothing else changes.
    map.clearTarget ("cab-on");
    EXPECT_EQ (attributesOf (map.getMapFile()),
               (Mappings { { "input-gain", "C7" }, { "stomp-on", "" }, { "cab-on", "" } }));
    EXPECT_EQ (map.findTarget ("C7"), "input-gain");
}

TEST (MidiMap, AKeyGivenToTwoTargetsInTheFileBelongsToTheLaterOne)
{
    TemporaryHome home;
    writeMapFile (home, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<SomeOtherTag input-gain=\"C7\" output-gain=\"C7\" cab-on=\"\"/>\n");
    MidiMapManager map;

    EXPECT_FALSE (map.hasFileError());
    EXPECT_EQ (map.findTarget ("C7"), "output-gain");
    EXPECT_EQ (map.getMidiKeyForTarget ("input-gain"), "C7");
    EXPECT_EQ (map.getMidiKeyForTarget ("cab-on"), "---");

    // Clearing the earlier target leaves the later one its key.
    map.clearTarget ("input-gain");
    EXPECT_EQ (map.findTarget ("C7"), "output-gain");

    // Any root tag is read, and kept when the file is rewritten.
    EXPECT_EQ (juce::parseXML (map.getMapFile())->getTagName(), "SomeOtherTag");
}

TEST (MidiMap, AnUnreadableFileIsNeverOverwritten)
{
    // The last one a hand edit leaves easily: it is no XML, and JUCE's own reader used to keep both copies.
    for (const juce::String contents : { "this is not a MIDI map <<<", "", "<Kestrovan_MidiMap input-gain=\"C7", "<a><b></a>",
                                         "<Kestrovan_MidiMap input-gain=\"C7\" cab-on=\"P3\" input-gain=\"C8\"/>" })
    {
        TemporaryHome home;
        writeMapFile (home, contents);

        MidiMapManager map;
        EXPECT_TRUE (map.hasFileError()) << contents;
        EXPECT_TRUE (map.getFileErrorMessage().contains ("MidiMap.xml")) << map.getFileErrorMessage();
        EXPECT_EQ (map.getMidiKeyForTarget ("input-gain"), "---");

        // Learning and clearing still work for this session, in memory only.
        map.recordLearnedMapping ("C7", "input-gain");
        map.saveMapping ("cab-on", "P3");
        EXPECT_EQ (map.findTarget ("C7"), "input-gain");
        map.clearTarget ("input-gain");
        EXPECT_EQ (map.findTarget ("C7"), "");

        EXPECT_EQ (mapFileIn (home).loadFileAsString(), contents);
    }
}

TEST (MidiMap, PresetNamesOfAnyKindRoundTripThroughTheFile)
{
    const juce::StringArray names {
        "My Tone", "Rock \"n\" Roll", "Tom & Jerry", "<Lead> [v2] {x}", "It's 100%", "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9\x65",
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "two  blanks ", "a.b", "escaped.set_preset_x", "tab\there", "=/\\:;?*",
    };

    TemporaryHome home;
    {
        MidiMapManager map;
        for (int i = 0; i < names.size(); ++i)
            map.recordLearnedMapping ("P" + juce::String (i), presetTarget (juce::CharPointer_UTF8 (names[i].toRawUTF8())));
    }

    const auto xml = juce::parseXML (mapFileIn (home));
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumAttributes(), names.size());
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        EXPECT_TRUE (juce::XmlElement::isValidXmlName (xml->getAttributeName (i))) << xml->getAttributeName (i);

    // Names that are plain XML names are written as they are, as before.
    EXPECT_EQ (xml->getStringAttribute ("set_preset_My-_-Tone"), "P0");
    EXPECT_EQ (xml->getStringAttribute ("set_preset_a.b"), "P8");

    MidiMapManager reloaded;
    for (int i = 0; i < names.size(); ++i)
    {
        const auto target = presetTarget (juce::CharPointer_UTF8 (names[i].toRawUTF8()));
        EXPECT_EQ (reloaded.findTarget ("P" + juce::String (i)), target);
        EXPECT_EQ (reloaded.getMidiKeyForTarget (target), "P" + juce::String (i));
    }
}

TEST (MidiMap, NamesJucesReaderTakesStayPlainAndATargetIsStoredOnce)
{
    struct Case
    {
        juce::String target;
        juce::String attribute;
    };

    const Case cases[] = {
        { "set_preset_Riff:Lead", "set_preset_Riff:Lead" },
        { "set_preset_Verse:-_-clean", "set_preset_Verse:-_-clean" },
        { ":starts-with-a-colon", ":starts-with-a-colon" },
        { "set_preset_a.b-c_d", "set_preset_a.b-c_d" },
        { "set_preset_Riff:-_-Lead!", "escaped.set_preset_Riff.3A-_-Lead.21" },
        { "1st", "escaped.1st" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (MidiMapManager::targetToAttributeName (c.target), c.attribute);
        EXPECT_EQ (MidiMapManager::attributeNameToTarget (c.attribute), c.target);
    }
}

TEST (MidiMap, AnotherSpellingOfATargetIsReplacedSoThatClearedMappingsStayCleared)
{
    // Earlier versions stored this target as "escaped.set_preset_Riff.3ALead".
    const juce::String target = "set_preset_Riff:Lead";

    struct Case
    {
        const char* file;
        Mappings afterClear;
    };

    const Case cases[] = {
        // The earlier spelling alone.
        { "<Kestrovan_MidiMap cab-on=\"C3\" escaped.set_preset_Riff.3ALead=\"P1\" input-gain=\"C7\"/>",
          { { "cab-on", "C3" }, { target, "" }, { "input-gain", "C7" } } },
        // Both spellings, as a clear of an earlier version left them: the raw one still held a key.
        { "<Kestrovan_MidiMap set_preset_Riff:Lead=\"P1\" input-gain=\"C7\" escaped.set_preset_Riff.3ALead=\"P2\"/>",
          { { target, "" }, { "input-gain", "C7" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        TemporaryHome home;
        writeMapFile (home, c.file);
        {
            MidiMapManager map;
            ASSERT_FALSE (map.hasFileError()) << map.getFileErrorMessage();

            // One key per target: of two spellings the later counts.
            const auto key = map.getMidiKeyForTarget (target);
            EXPECT_NE (key, "---");
            for (const auto* other : { "P1", "P2" })
                if (key != other)
                {
                    EXPECT_EQ (map.findTarget (other), "") << other;
                }

            map.clearTarget (target);
            EXPECT_EQ (attributesOf (map.getMapFile()), c.afterClear);
        }

        MidiMapManager restarted;
        EXPECT_EQ (restarted.getMidiKeyForTarget (target), "---");
        EXPECT_EQ (restarted.findTarget ("P1"), "");
        EXPECT_EQ (restarted.findTarget ("P2"), "");

        restarted.recordLearnedMapping ("P5", target);
        auto expected = c.afterClear;
        for (auto& [name, key] : expected)
            if (name == target)
                key = "P5";
        EXPECT_EQ (attributesOf (restarted.getMapFile()), expected);
    }
}

TEST (MidiMap, AttributeNamesDecodeOnlyWhatTheyEncoded)
{
    for (const juce::String name : { "input-gain", "set_preset_x", "escaped.", "escaped.abc.4", "escaped.a.ZZ",
                                     "escaped.a.C3", "escapedX" })
    {
        const auto target = MidiMapManager::attributeNameToTarget (name);
        EXPECT_EQ (MidiMapManager::attributeNameToTarget (MidiMapManager::targetToAttributeName (target)), target)
            << name;
    }
    EXPECT_EQ (MidiMapManager::attributeNameToTarget ("escaped.a.ZZ"), "escaped.a.ZZ");
    EXPECT_EQ (MidiMapManager::attributeNameToTarget ("escaped.set_preset_A.26B"), "set_preset_A&B");
}

TEST (MidiMap, TheFileIsReplacedWholeNeverRewrittenInPlace)
{
    TemporaryHome home;
    MidiMapManager map;
    const auto file = map.getMapFile();

    struct stat before {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &before), 0);
    map.recordLearnedMapping ("C7", "input-gain");
    struct stat after {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &after), 0);

    EXPECT_NE (before.st_ino, after.st_ino);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                                    | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    EXPECT_EQ (attributesOf (file), (Mappings { { "input-gain", "C7" } }));
}

TEST (MidiMap, TargetsAreReadIntoCommandsOnce)
{
    using Command = MidiMapManager::MappedTarget::Command;
    struct Case { juce::String target; Command command; juce::String presetName; juce::String parameterId; int value; };
    const Case cases[] = {
        { "input-gain", Command::none, "", "", 0 },
        { "switch_preset_next", Command::switchPresetNext, "", "", 0 },
        { "switch_preset_previous", Command::switchPresetPrevious, "", "", 0 },
        { "set_preset_My-_-Tone", Command::selectPreset, "My Tone", "", 0 },
        { "set_preset_a-_--_-b_value_3", Command::selectPreset, "a  b_value_3", "", 0 },
        { "power-amp-resonance_value_7", Command::fixedValue, "", "power-amp-resonance", 7 },
        { "cab-on_value_1", Command::fixedValue, "", "cab-on", 1 },
        { "a_value_b_value_-3x", Command::fixedValue, "", "a", -3 },
        { "a_value_", Command::fixedValue, "", "a", 0 },
        { "a_value_abc", Command::fixedValue, "", "a", 0 },
        { "Set_preset_x", Command::none, "", "", 0 },
    };

    for (const auto& c : cases)
    {
        const auto mapped = MidiMapManager::MappedTarget::fromTarget (c.target);
        EXPECT_EQ (mapped.target, c.target);
        EXPECT_EQ (mapped.command, c.command) << c.target;
        EXPECT_EQ (mapped.presetName, c.presetName) << c.target;
        EXPECT_EQ (mapped.parameterId, c.parameterId) << c.target;
        EXPECT_EQ (mapped.fixedValue, c.value) << c.target;
    }
}

TEST (MidiMap, ReadersNeitherAllocateNorLoseTheirSnapshotWhileTheMapChanges)
{
    TemporaryHome home;
    MidiMapManager map;
    map.recordLearnedMapping ("C7", "input-gain");

    const MidiMapManager::MappedTarget* seen = nullptr;
    {
        const AllocationCounter::Scope allocations;
        const MidiMapManager::SnapshotReader reader (map);
        seen = reader.findTarget (MidiKey::controller (7));
        const auto* missing = reader.findTarget (MidiKey::controller (8));
        EXPECT_EQ (missing, nullptr);
        EXPECT_EQ (allocations.allocationsSince(), 0u);
    }
    ASSERT_NE (seen, nullptr);
    EXPECT_EQ (seen->target, "input-gain");

    // A reader in the middle of a lookup keeps its snapshot through any number
    // of changes; the message thread frees it later.
    const MidiMapManager::SnapshotReader reader (map);
    const auto* held = reader.findTarget (MidiKey::controller (7));
    ASSERT_NE (held, nullptr);
    for (int i = 0; i <= 20; ++i)
    {
        map.recordLearnedMapping ("C7", i % 2 == 0 ? "output-gain" : "input-gain");
        map.clearTarget ("cab-on");
    }
    EXPECT_EQ (held->target, "input-gain");
    EXPECT_EQ (reader.findTarget (MidiKey::controller (7)), held);
    EXPECT_EQ (map.findTarget ("C7"), "output-gain");
}
