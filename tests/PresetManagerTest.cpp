#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "BinaryXmlContainer.h"
#include "PresetBarFactory.h"
#include "PresetFileName.h"
#include "PresetManagerComponent.h"
#include "Processor.h"
#include "SharedPresetList.h"
#include "support/AllocationCounter.h"
#include "support/PresetTestHelpers.h"
#include "support/ScopedTmpfs.h"
#include "support/TemporaryHome.h"
#include "support/WrapperTypeScope.h"

using namespace PresetTestHelpers;

namespace
{
    struct PresetManager : ::testing::Test
    {
        TemporaryHome home;
        WrapperTypeScope wrapper { juce::AudioProcessor::wrapperType_VST3 };

        static juce::File presetFile (const juce::String& name) { return presetsFolder().getChildFile (name + ".xml"); }

        static std::unique_ptr<juce::XmlElement> readPresetFile (const juce::String& name)
        {
            juce::MemoryBlock data;
            presetFile (name).loadFileAsData (data);
            return BinaryXmlContainer::read (data.getData(), (int) data.getSize());
        }

        /** A preset file as another user or program might have written it. */
        static juce::File writeForeignPreset (const juce::String& fileName, const juce::String& storedName,
                                              float gain)
        {
            juce::XmlElement state ("PARAMETERS");
            state.setAttribute ("PresetName", storedName);
            auto* param = state.createNewChildElement ("PARAM");
            param->setAttribute ("id", "kestrovan-gain");
            param->setAttribute ("value", gain);
            return writePresetFile (fileName, state);
        }
    };

    void changeWatchedParameter (Processor& processor, float value = 7.0f)
    {
        setPlainValue (processor, "kestrovan-gain", value);
    }
}

//==============================================================================
TEST_F (PresetManager, AWatchedChangeMarksThePresetModifiedOnce)
{
    Processor processor;
    auto& manager = processor.presetManager;
    ASSERT_TRUE (manager.savePresetAs ("Clean").wasOk());
    EXPECT_EQ (manager.getCurrentPresetName(), "Clean");
    EXPECT_FALSE (manager.modified);

    changeWatchedParameter (processor, 7.0f);
    EXPECT_TRUE (manager.modified);
    EXPECT_EQ (manager.getCurrentPresetName(), "Clean*");

    changeWatchedParameter (processor, 8.0f);
    EXPECT_EQ (manager.getCurrentPresetName(), "Clean*");
    EXPECT_EQ (stateXml (processor, true)->getStringAttribute ("PresetName"), "Clean");
}

TEST_F (PresetManager, ChangesDuringLoadsSavesAndOfUnwatchedParametersLeaveTheMarkAlone)
{
    struct Case { const char* what; std::atomic<bool> StateAndPresetManager::*flag; const char* parameterId; };
    const Case cases[] = {
        { "host state", &StateAndPresetManager::loadingHostState, "kestrovan-gain" },
        { "preset", &StateAndPresetManager::loadingPreset, "kestrovan-gain" },
        { "bar's save", &StateAndPresetManager::suppressChangeTracking, "kestrovan-gain" },
        { "mono input", nullptr, "mono-input" },
        { "tuner pitch", nullptr, "tunerPitch" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Processor processor;
        auto& manager = processor.presetManager;
        if (c.flag != nullptr)
            (manager.*c.flag) = true;

        setPlainValue (processor, c.parameterId, plainValue (processor, c.parameterId) > 0.5f ? 0.0f : 1.0f);
        setPlainValue (processor, c.parameterId, 450.0f);

        EXPECT_FALSE (manager.modified);
        EXPECT_EQ (manager.getCurrentPresetName(), "Default");
    }

    WrapperTypeScope standalone (juce::AudioProcessor::wrapperType_Standalone);
    Processor processor;
    setPlainValue (processor, "studioEnv", 1.0f);
    EXPECT_FALSE (processor.presetManager.modified);
}

//==============================================================================
TEST_F (PresetManager, SaveLoadAndDeleteRoundTripThroughRealFiles)
{
    Processor processor;
    auto& manager = processor.presetManager;
    setPlainValue (processor, "kestrovan-gain", 2.0f);
    setPlainValue (processor, "cab-mix", 0.3f);
    setPlainValue (processor, "input-gain", 4.0f);

    ASSERT_TRUE (manager.savePresetAs ("Lead").wasOk());
    EXPECT_FALSE (manager.modified);
    EXPECT_EQ (manager.getPresetNames(), juce::StringArray ({ "Lead" }));

    const auto stored = readPresetFile ("Lead");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("PresetName"), "Lead");
    EXPECT_EQ (stored->getNumAttributes(), 1);
    EXPECT_EQ (stored->getNumChildElements(), 14);
    for (const auto* excluded : { "mono-input", "gate-threshold", "input-gain", "input-transpose" })
        EXPECT_EQ (stored->getChildByAttribute ("id", excluded), nullptr) << excluded;

    // The player moves the sound and the input side, then goes back to the preset.
    setPlainValue (processor, "kestrovan-gain", 9.0f);
    setPlainValue (processor, "cab-mix", 0.9f);
    setPlainValue (processor, "input-gain", -6.0f);
    setPlainValue (processor, "gate-threshold", -40.0f);
    setPlainValue (processor, "input-transpose", 3.0f);
    setPlainValue (processor, "mono-input", 0.0f);
    EXPECT_EQ (manager.getCurrentPresetName(), "Lead*");

    ASSERT_TRUE (manager.loadPreset ("Lead"));
    EXPECT_EQ (manager.getCurrentPresetName(), "Lead");
    EXPECT_FALSE (manager.modified);
    EXPECT_NEAR (plainValue (processor, "kestrovan-gain"), 2.0f, 0.001f);
    EXPECT_NEAR (plainValue (processor, "cab-mix"), 0.3f, 0.001f);
    EXPECT_NEAR (plainValue (processor, "input-gain"), -6.0f, 0.001f);
    EXPECT_NEAR (plainValue (processor, "gate-threshold"), -40.0f, 0.001f);
    EXPECT_NEAR (plainValue (processor, "input-transpose"), 3.0f, 0.001f);
    EXPECT_NEAR (plainValue (processor, "mono-input"), 0.0f, 0.001f);

    ASSERT_TRUE (manager.deleteCurrentPreset().wasOk());
    EXPECT_FALSE (presetFile ("Lead").exists());
    EXPECT_TRUE (manager.getPresetNames().isEmpty());
    EXPECT_EQ (manager.getCurrentPresetName(), "Default");
    EXPECT_FALSE (manager.loadPreset ("Lead"));
}

TEST_F (PresetManager, APresetWithoutSomeParametersLeavesThemAndForeignFilesLoadNothing)
{
    Processor processor;
    auto& manager = processor.presetManager;
    writeForeignPreset ("Partial.xml", "Partial", 8.0f);
    presetFile ("Plain").replaceWithText ("<PARAMETERS PresetName=\"Plain\"><PARAM id=\"cab-mix\" value=\"0.1\"/>"
                                          "</PARAMETERS>");
    manager.refreshPresetList();
    ASSERT_EQ (manager.getPresetNames(), juce::StringArray ({ "Partial", "Plain" }));
    setPlainValue (processor, "cab-mix", 0.7f);

    ASSERT_TRUE (manager.loadPreset ("Partial"));
    EXPECT_NEAR (plainValue (processor, "kestrovan-gain"), 8.0f, 0.001f);
    EXPECT_NEAR (plainValue (processor, "cab-mix"), 0.7f, 0.001f);

    manager.loadPreset ("Plain");
    EXPECT_NEAR (plainValue (processor, "cab-mix"), 0.7f, 0.001f);
    EXPECT_FALSE (manager.loadPreset ("Missing"));

    // Another program empties the file: the load reads it as it is now.
    presetFile ("Partial").replaceWithText ({});
    setPlainValue (processor, "kestrovan-gain", 1.0f);
    manager.loadPreset ("Partial");
    EXPECT_NEAR (plainValue (processor, "kestrovan-gain"), 1.0f, 0.001f);
}

TEST_F (PresetManager, SavingWhileMarkedModifiedWritesNothing)
{
    Processor processor;
    auto& manager = processor.presetManager;
    changeWatchedParameter (processor);

    const auto result = manager.savePreset ("Lead", false);
    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (presetFile ("Lead").exists());
    EXPECT_EQ (manager.getCurrentPresetName(), "Default*");
}

TEST_F (PresetManager, AFailedSaveSaysSoAndKeepsTheModifiedPresetAndTheOldFile)
{
    Processor processor;
    auto& manager = processor.presetManager;
    ASSERT_TRUE (manager.savePresetAs ("Lead").wasOk());
    ASSERT_TRUE (manager.savePresetAs ("Crunch").wasOk());

    // Lead's file turns into a folder with content: no rename can replace it.
    presetFile ("Lead").deleteFile();
    presetFile ("Lead").getChildFile ("blocker").create();
    changeWatchedParameter (processor);

    const auto result = manager.savePresetAs ("Lead");
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("Lead"));
    EXPECT_TRUE (manager.modified);
    EXPECT_EQ (manager.getCurrentPresetName(), "Crunch*");
    EXPECT_TRUE (presetFile ("Lead").isDirectory());
    EXPECT_EQ (presetsFolder().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}

TEST_F (PresetManager, ASaveIntoAReadOnlyFolderOrPastThePathLimitSaysWhyFirst)
{
    // The presets folder on a read-only file system.
    {
        ScopedTmpfs readOnly (presetsFolder(), "64k", ScopedTmpfs::Access::readOnly);
        KESTROVAN_MOUNT_OR_SKIP (readOnly);

        Processor processor;
        const auto result = processor.presetManager.savePresetAs ("Lead");
        const auto message = result.getErrorMessage();
        EXPECT_TRUE (message.startsWith ("Read-only file system: could not write \"")) << message;
        EXPECT_TRUE (message.endsWith ("/Presets/Lead.xml\".")) << message;
    }

    // A documents folder so deep that a long preset name takes the path past the system's limit.
    auto deep = home.getHome();
    while (deep.getFullPathName().length() < 3900)
    {
        deep = deep.getChildFile (juce::String::repeatedString ("d", 200));
        ASSERT_TRUE (deep.createDirectory().wasOk());
    }
    setenv ("XDG_DOCUMENTS_DIR", deep.getFullPathName().toRawUTF8(), 1);
    ASSERT_TRUE (presetsFolder().getParentDirectory().getParentDirectory().createDirectory().wasOk());

    Processor processor;
    const auto name = juce::String::repeatedString ("n", 240);
    const auto result = processor.presetManager.savePresetAs (name);
    const auto message = result.getErrorMessage();
    EXPECT_TRUE (message.startsWith ("File name too long: could not ")) << message;
    EXPECT_LT (message.length(), 160) << "the path is shortened in the middle";
    EXPECT_TRUE (message.endsWith (juce::String::repeatedString ("n", 12) + ".xml\".")) << message;
}

TEST_F (PresetManager, SavingOverAListedPresetReplacesItsContentWhole)
{
    Processor processor;
    auto& manager = processor.presetManager;
    setPlainValue (processor, "kestrovan-gain", 1.0f);
    ASSERT_TRUE (manager.savePresetAs ("Lead").wasOk());

    setPlainValue (processor, "kestrovan-gain", 6.0f);
    ASSERT_TRUE (manager.savePresetAs ("Lead").wasOk());
    EXPECT_EQ (manager.getPresetNames(), juce::StringArray ({ "Lead" }));

    setPlainValue (processor, "kestrovan-gain", 3.0f);
    ASSERT_TRUE (manager.loadPreset ("Lead"));
    EXPECT_NEAR (plainValue (processor, "kestrovan-gain"), 6.0f, 0.001f);
}

//==============================================================================
TEST_F (PresetManager, DeletingIsRefusedWithAReasonWhileModifiedAndForTheDefaultPreset)
{
    Processor processor;
    auto& manager = processor.presetManager;
    ASSERT_TRUE (manager.savePresetAs ("Lead").wasOk());
    changeWatchedParameter (processor);

    auto result = manager.deleteCurrentPreset();
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("unsaved"));
    EXPECT_TRUE (presetFile ("Lead").existsAsFile());

    // A user preset that happens to be named "Default" counts as the default.
    manager.modified = false;
    ASSERT_TRUE (manager.savePresetAs ("Default").wasOk());
    EXPECT_TRUE (manager.isFactoryPreset ("Lead"));
    result = manager.deleteCurrentPreset();
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (presetFile ("Default").existsAsFile());
}

//==============================================================================
TEST_F (PresetManager, TwoInstancesShareOneListThatANewInstanceBringsUpToDate)
{
    writeForeignPreset ("Crunch.xml", "Crunch", 4.0f);
    Processor first, second;
    EXPECT_EQ (first.presetManager.getPresetNames(), juce::StringArray ({ "Crunch" }));
    EXPECT_EQ (second.presetManager.getPresetNames(), juce::StringArray ({ "Crunch" }));

    ASSERT_TRUE (first.presetManager.savePresetAs ("Lead").wasOk());
    EXPECT_EQ (first.presetManager.getPresetNames(), juce::StringArray ({ "Crunch", "Lead" }));
    EXPECT_EQ (second.presetManager.getPresetNames(), juce::StringArray ({ "Crunch" }));

    {
        // Same files in the same order as the shared list: nobody else is rebuilt.
        Processor third;
        EXPECT_EQ (third.presetManager.getPresetNames(), juce::StringArray ({ "Crunch", "Lead" }));
        EXPECT_EQ (second.presetManager.getPresetNames(), juce::StringArray ({ "Crunch" }));
    }

    writeForeignPreset ("Amber.xml", "Amber", 5.0f);
    Processor fourth;
    const juce::StringArray everything { "Amber", "Crunch", "Lead" };
    EXPECT_EQ (fourth.presetManager.getPresetNames(), everything);
    EXPECT_EQ (first.presetManager.getPresetNames(), everything);
    EXPECT_EQ (second.presetManager.getPresetNames(), everything);

    ASSERT_TRUE (second.presetManager.loadPreset ("Lead"));
    ASSERT_TRUE (second.presetManager.deleteCurrentPreset().wasOk());
    EXPECT_EQ (second.presetManager.getPresetNames(), juce::StringArray ({ "Amber", "Crunch" }));
    EXPECT_EQ (first.presetManager.getPresetNames(), everything);
    EXPECT_FALSE (first.presetManager.loadPreset ("Lead"));
}

TEST_F (PresetManager, SavingANameAnotherInstanceSavedReplacesThatFileAndListsItOnce)
{
    Processor first, second;
    setPlainValue (first, "kestrovan-gain", 2.0f);
    ASSERT_TRUE (first.presetManager.savePresetAs ("Lead").wasOk());

    setPlainValue (second, "kestrovan-gain", 8.0f);
    ASSERT_TRUE (second.presetManager.savePresetAs ("Lead").wasOk());
    EXPECT_EQ (second.presetManager.getPresetNames(), juce::StringArray ({ "Lead" }));

    ASSERT_TRUE (first.presetManager.loadPreset ("Lead"));
    EXPECT_NEAR (plainValue (first, "kestrovan-gain"), 8.0f, 0.001f);
}

//==============================================================================
TEST_F (PresetManager, UnsafeNamesAreRefusedAndNothingIsWritten)
{
    Processor processor;
    auto& manager = processor.presetManager;
    home.getConfig().getChildFile ("Vontra DSP").getChildFile ("MidiMap.xml").create();
    const auto before = snapshotFiles (home.getHome());

    const juce::String names[] = { "", ".", "..", "../MidiMap", "../../../.config/Vontra DSP/MidiMap",
                                   home.getHome().getChildFile ("evil").getFullPathName(), "~/evil", "sub/Lead",
                                   "a\\b", "tab\tname", juce::CharPointer_UTF8 ("evil\u202Etxt.exe") };

    float gain = 0.0f;
    for (const auto& name : names)
    {
        changeWatchedParameter (processor, gain += 0.5f);
        ASSERT_TRUE (manager.modified);

        const auto result = manager.savePresetAs (name);
        EXPECT_TRUE (result.failed()) << name;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << name;
        EXPECT_TRUE (manager.modified) << name;

        manager.modified = false;
        EXPECT_TRUE (manager.savePreset (name, false).failed()) << name;
    }

    EXPECT_EQ (snapshotFiles (home.getHome()), before);
    EXPECT_TRUE (manager.getPresetNames().isEmpty());
    EXPECT_EQ (manager.getCurrentPresetName(), "Default");
}

TEST_F (PresetManager, AStoredNameNeverWritesOutsideTheFolderNorOverAnUnlistedFile)
{
    Processor processor;
    auto& manager = processor.presetManager;
    writeForeignPreset ("Escape.xml", "../../../.config/Vontra DSP/MidiMap", 2.0f);
    writeForeignPreset ("Absolute.xml", home.getHome().getChildFile ("evil").getFullPathName(), 3.0f);
    writeForeignPreset ("Sneaky.xml", "Hidden", 4.0f);
    manager.refreshPresetList();

    // Appears after the scan, so the manager does not list it.
    const auto unlisted = presetFile ("Hidden");
    unlisted.replaceWithText ("mine");
    const auto before = snapshotFiles (home.getHome());

    for (const auto* name : { "Escape", "Absolute", "Sneaky" })
    {
        ASSERT_TRUE (manager.loadPreset (name)) << name;
        EXPECT_EQ (manager.getCurrentPresetName(), name);
    }

    EXPECT_NEAR (plainValue (processor, "kestrovan-gain"), 4.0f, 0.001f);
    EXPECT_EQ (snapshotFiles (home.getHome()), before);
    EXPECT_EQ (unlisted.loadFileAsString(), "mine");
}

TEST_F (PresetManager, AStoredNameThatDiffersIsKeptAsANewPresetWithTheLoadedValues)
{
    Processor processor;
    auto& manager = processor.presetManager;
    writeForeignPreset ("From a friend.xml", "Friend's Lead", 6.0f);
    manager.refreshPresetList();
    setPlainValue (processor, "kestrovan-gain", 1.0f);
    manager.modified = false;

    ASSERT_TRUE (manager.loadPreset ("From a friend"));
    EXPECT_EQ (manager.getCurrentPresetName(), "Friend's Lead");
    EXPECT_EQ (manager.getPresetNames(), juce::StringArray ({ "From a friend", "Friend's Lead" }));

    const auto copy = readPresetFile ("Friend's Lead");
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getStringAttribute ("PresetName"), "Friend's Lead");
    EXPECT_NEAR (copy->getChildByAttribute ("id", "kestrovan-gain")->getDoubleAttribute ("value"), 6.0, 0.001);
}

//==============================================================================
TEST_F (PresetManager, AudioThreadWorkAllocatesNothing)
{
    Processor processor;
    auto& manager = processor.presetManager;
    const auto bar = PresetBarFactory::createFor (manager, nullptr, true);
    const juce::String name ("Lead");

    const juce::String gain ("kestrovan-gain");

    AllocationCounter::Scope scope;
    manager.parameterChanged (gain, 0.3f); // marks modified
    manager.parameterChanged (gain, 0.4f); // already modified
    manager.switchPreset (true);
    manager.selectPresetByName (name);
    EXPECT_EQ (scope.allocationsSince(), 0u);
    EXPECT_TRUE (manager.modified);
}

TEST_F (PresetManager, TheBarFollowsChangesMadeOnOtherThreads)
{
    Processor processor;
    auto& manager = processor.presetManager;
    ASSERT_TRUE (manager.savePresetAs ("Clean").wasOk());
    const auto bar = PresetBarFactory::createFor (manager, nullptr, true);
    EXPECT_EQ (manager.getComponent(), bar.get());
    // Opening the bar reloads the current preset, as the editor does when it opens.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    std::thread audio ([&] { changeWatchedParameter (processor); });
    audio.join();
    EXPECT_TRUE (dispatchUntil ([&] { return bar->getPresetMenuText() == "Clean*"; }));
    EXPECT_TRUE (bar->saveButton.isEnabled());

    int presetChanges = 0;
    bar->onPresetChanged = [&] { ++presetChanges; };
    bar->previousButton.setEnabled (false);
    juce::MemoryBlock state;
    manager.getState (state, true);
    std::thread host ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
    EXPECT_TRUE (dispatchUntil ([&] { return presetChanges == 1; }));
    EXPECT_TRUE (bar->previousButton.isEnabled());
}

TEST_F (PresetManager, MidiPresetCommandsReachTheBarAndLoadPresets)
{
    Processor processor;
    auto& manager = processor.presetManager;
    for (const auto* name : { "Amber", "Crunch", "Lead" })
    {
        manager.modified = false;
        ASSERT_TRUE (manager.savePresetAs (name).wasOk());
    }
    manager.deleteCurrentPreset();
    ASSERT_TRUE (manager.savePresetAs ("Lead").wasOk());
    ASSERT_TRUE (manager.loadPreset ("Amber"));

    // Without a bar the commands do nothing.
    manager.switchPreset (true);
    manager.selectPresetByName ("Lead");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (manager.getCurrentPresetName(), "Amber");

    const auto bar = PresetBarFactory::createFor (manager, nullptr, true);
    std::thread midi ([&] { manager.switchPreset (true); });
    midi.join();
    EXPECT_TRUE (dispatchUntil ([&] { return manager.getCurrentPresetName() == "Crunch"; }));

    std::thread named ([&] { manager.selectPresetByName ("Lead"); });
    named.join();
    EXPECT_TRUE (dispatchUntil ([&] { return manager.getCurrentPresetName() == "Lead"; }));
}

TEST_F (PresetManager, WorkPostedForADeletedManagerDoesNothing)
{
    auto processor = std::make_unique<Processor>();
    auto bar = PresetBarFactory::createFor (processor->presetManager, nullptr, true);
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    std::thread host ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
    bar.reset();
    processor.reset();

    // A new instance (perhaps where the old one was) must not get the old one's work.
    Processor other;
    const auto otherBar = PresetBarFactory::createFor (other.presetManager, nullptr, true);
    int presetChanges = 0;
    otherBar->onPresetChanged = [&] { ++presetChanges; };
    otherBar->presetMenu.setText ("untouched", juce::dontSendNotification);
    otherBar->previousButton.setEnabled (false);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (presetChanges, 0);
    EXPECT_EQ (otherBar->getPresetMenuText(), "untouched");
    EXPECT_FALSE (otherBar->previousButton.isEnabled());
}

TEST_F (PresetManager, TheProgramHostsSeeIsNamedAfterThePresetWithoutItsMark)
{
    Processor processor;
    EXPECT_EQ (processor.getProgramName (0), "Default");

    ASSERT_TRUE (processor.presetManager.savePresetAs ("Clean").wasOk());
    changeWatchedParameter (processor);
    ASSERT_EQ (processor.presetManager.getCurrentPresetName(), "Clean*");
    EXPECT_EQ (processor.getProgramName (0), "Clean");
}

TEST_F (PresetManager, NamesAreKeptAsTypedAndAListedPresetSavesUnderItsOwnName)
{
    Processor processor;
    auto& manager = processor.presetManager;

    // Copied in by hand: names the file system takes, whether a typed name may be one or not.
    const juce::String copiedIn[] = { "Riff: Lead", "~Odd", juce::CharPointer_UTF8 ("Odd\u0085") };
    for (const auto& name : copiedIn)
    {
        // Beside the other presets, whatever JUCE makes of a leading "~" in a child name.
        const juce::File file (presetsFolder().getFullPathName() + "/" + name + ".xml");
        juce::XmlElement state ("PARAMETERS");
        state.setAttribute ("PresetName", name);
        const auto blob = blobOf (state);
        ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));
    }
    manager.refreshPresetList();
    ASSERT_EQ (manager.getPresetNames().size(), 3);

    for (const auto& name : copiedIn)
    {
        ASSERT_TRUE (manager.loadPreset (name)) << name;
        changeWatchedParameter (processor, 9.0f);

        const auto saved = manager.savePresetAs (name);
        EXPECT_TRUE (saved.wasOk()) << name << ": " << saved.getErrorMessage();
        EXPECT_EQ (manager.getCurrentPresetName(), name);

        juce::MemoryBlock data;
        juce::File (presetsFolder().getFullPathName() + "/" + name + ".xml").loadFileAsData (data);
        const auto written = BinaryXmlContainer::read (data.getData(), (int) data.getSize());
        ASSERT_NE (written, nullptr) << name;
        const auto* gain = written->getChildByAttribute ("id", "kestrovan-gain");
        ASSERT_NE (gain, nullptr) << name;
        EXPECT_NEAR (gain->getDoubleAttribute ("value"), 9.0, 0.001) << name;
    }

    for (const auto* name : { "Verse: clean", "What? *Loud*", "<Solo> | \"B\"" })
    {
        changeWatchedParameter (processor, 2.0f);
        const auto saved = manager.savePresetAs (name);
        EXPECT_TRUE (saved.wasOk()) << name << ": " << saved.getErrorMessage();
        EXPECT_TRUE (presetFile (name).existsAsFile()) << name;
        EXPECT_TRUE (manager.getPresetNames().contains (name)) << name;
        EXPECT_TRUE (manager.loadPreset (name)) << name;
    }
}

TEST_F (PresetManager, EveryNameTheRuleAcceptsCanBeSavedAndALongerOneIsRefusedWithTheReason)
{
    Processor processor;
    auto& manager = processor.presetManager;

    const juce::String names[] = {
        juce::String::repeatedString ("a", 243), juce::String::repeatedString ("b", 247),
        juce::String::repeatedString ("c", 251),
        juce::String::repeatedString (juce::String::charToString (0x00e4), 125) + "d",  // 251 bytes
        juce::String::repeatedString (juce::String::charToString (0x266b), 83) + "ee",  // 251 bytes
    };

    for (const auto& name : names)
    {
        ASSERT_TRUE (PresetFileName::validate (name).wasOk()) << name.getNumBytesAsUTF8();
        changeWatchedParameter (processor, 5.0f);
        const auto saved = manager.savePresetAs (name);
        EXPECT_TRUE (saved.wasOk()) << name.getNumBytesAsUTF8() << " bytes: " << saved.getErrorMessage();
        EXPECT_TRUE (presetFile (name).existsAsFile()) << name.getNumBytesAsUTF8();
    }

    changeWatchedParameter (processor, 6.0f);
    const auto refused = manager.savePresetAs (juce::String::repeatedString ("f", 252));
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains ("too long")) << refused.getErrorMessage();
    EXPECT_TRUE (manager.modified);
}

TEST_F (PresetManager, APresetFileThatCannotBeReadIsReportedAndChangesNothing)
{
    Processor processor;
    auto& manager = processor.presetManager;
    ASSERT_TRUE (manager.savePresetAs ("Clean").wasOk());
    setPlainValue (processor, "kestrovan-gain", 3.0f);
    manager.modified = false;

    presetFile ("Broken").replaceWithText ("<PARAMETERS><PARAM id=\"kestrovan-gain\" value=\"9\"");
    presetFile ("Foreign").replaceWithData (blobOf ("<Other/>").getData(), blobOf ("<Other/>").getSize());
    manager.refreshPresetList();

    struct Case { const char* name; const char* reason; };
    for (const auto& c : { Case { "Broken", "state header" }, Case { "Foreign", "not a Kestrovan preset" },
                           Case { "Missing", "no preset" } })
    {
        const auto loaded = manager.loadPreset (c.name);
        EXPECT_TRUE (loaded.failed()) << c.name;
        EXPECT_TRUE (loaded.getErrorMessage().contains (c.reason)) << loaded.getErrorMessage();
        EXPECT_EQ (manager.getCurrentPresetName(), "Clean") << c.name;
        EXPECT_NEAR (plainValue (processor, "kestrovan-gain"), 3.0f, 0.001f) << c.name;
    }
}
