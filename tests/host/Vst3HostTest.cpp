/*
 * Loads the built VST3 module through the hosting helper and checks what a JUCE-based host sees of
 * it: its description, its parameter list with the client's added bypass and hidden controller
 * parameters, audio processed over many blocks, a state saved by one instance and restored into a
 * fresh one, and the single named program its unit info reports. Each test builds its own host, so
 * nothing carries from one test to the next.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include "support/Vst3PluginHost.h"
#include "support/Vst3Component.h"

TEST (Vst3Host, ModuleDescribesThePlugin)
{
    const auto description = Vst3PluginHost::describe();
    ASSERT_TRUE (description.has_value()) << "no plug-in found in " << KESTROVAN_VST3_PATH;

    EXPECT_EQ (description->name, "Kestrovan");
    EXPECT_EQ (description->manufacturerName, "Vontra DSP");
    // The version must equal the trimmed contents of the source tree's VERSION file, so changing
    // one without the other fails here.
    EXPECT_EQ (description->version,
               juce::File (KESTROVAN_SOURCE_DIR).getChildFile ("VERSION").loadFileAsString().trim());
    EXPECT_EQ (description->category, "Fx|Distortion");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_FALSE (description->isInstrument);
}

TEST (Vst3Host, HostSeesTheEighteenParametersAndTheBypass)
{
    Vst3PluginHost host;
    ASSERT_TRUE (host.isLoaded());
    auto& plugin = host.instance();

    // Compared by index below, so this order must match the order in which the host lists the
    // parameters.
    const juce::StringArray expectedNames { "Input Gain", "Output Gain", "Gate Threshold", "Input Transpose",
                                            "Stomp: On", "Power Amp: On", "Cab: On", "Kestrovan: Boost",
                                            "Kestrovan: Low", "Kestrovan: Mid", "Kestrovan: High",
                                            "Kestrovan: Volume", "Kestrovan: Gain", "Power Amp: Resonance",
                                            "Power Amp: Presence", "Cab: Mix", "Mono Input", "Tuner Pitch" };

    // JUCE's VST3 client adds a bypass parameter, and hidden parameters that
    // carry MIDI controllers to the plug-in (VST3 has no controller events).
    juce::StringArray names;
    int midiControllerParameters = 0;
    for (auto* parameter : plugin.getParameters())
    {
        const auto name = parameter->getName (100);
        if (name.startsWith ("MIDI CC "))
            ++midiControllerParameters;
        else
            names.add (name);
    }

    // Exactly 16 * 130 = 2080 hidden controller parameters; any change in how many the client adds
    // shows here.
    EXPECT_EQ (midiControllerParameters, 16 * 130);
    // The one name beyond the eighteen is the bypass parameter. Only the first eighteen are
    // compared by position, so the bypass has to come after them.
    ASSERT_EQ (names.size(), expectedNames.size() + 1);
    for (int i = 0; i < expectedNames.size(); ++i)
        EXPECT_EQ (names[i], expectedNames[i]);
    EXPECT_FALSE (names.contains ("Studio Environment"));
    EXPECT_TRUE (plugin.getBypassParameter() != nullptr);
}

TEST (Vst3Host, ProcessesAudioBlocks)
{
    Vst3PluginHost host;
    ASSERT_TRUE (host.isLoaded());
    auto& plugin = host.instance();
    plugin.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 50; ++block)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // The phase runs on across blocks (block * 256 + i), so the sine has no jump at block
            // edges; block 1 starts at sample 256, phase 12.8 rad.
            const auto value = 0.25f * std::sin ((float) (block * 256 + i) * 0.05f);
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }
        // Processing is in place, and the loop above rewrites the whole input each block, so no
        // output feeds back into the next block.
        plugin.processBlock (buffer, midi);

        // Only finiteness is checked. A NaN or infinity in either channel ends the test at once
        // because this is an ASSERT.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    }

    plugin.releaseResources();
}

TEST (Vst3Host, StateRoundTripsThroughTheHost)
{
    // The saved bytes outlive the first host, whose scope ends before the second loads. The
    // restore therefore goes into a fresh instance, not the one that wrote them.
    juce::MemoryBlock saved;
    {
        Vst3PluginHost host;
        ASSERT_TRUE (host.isLoaded());
        auto& plugin = host.instance();
        auto* gain = host.parameter ("Kestrovan: Gain");
        auto* mix = host.parameter ("Cab: Mix");
        ASSERT_NE (gain, nullptr);
        ASSERT_NE (mix, nullptr);
        // Normalised values. The restore is checked against them within 0.01, not exactly.
        gain->setValueNotifyingHost (0.73f);
        mix->setValueNotifyingHost (0.2f);
        plugin.getStateInformation (saved);
        EXPECT_GT (saved.getSize(), 0u);
    }

    Vst3PluginHost host;
    ASSERT_TRUE (host.isLoaded());
    auto& plugin = host.instance();
    plugin.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_NEAR (host.parameter ("Kestrovan: Gain")->getValue(), 0.73f, 0.01f);
    EXPECT_NEAR (host.parameter ("Cab: Mix")->getValue(), 0.2f, 0.01f);
}

// The VST3 SDK's validator fails a plug-in whose programs have no name
// ("Programlist 000->Program 000: has no name").
TEST (Vst3Host, TheOneProgramHasANameInTheProgramList)
{
    Vst3PluginHost host;
    ASSERT_TRUE (host.isLoaded());

    auto* component = vst3ComponentOf (host.instance());
    ASSERT_NE (component, nullptr);

    // The unit info comes from the component's queryInterface, which hands back a counted
    // reference that is released at the end.
    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)),
               Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    ASSERT_EQ (list.programCount, 1);

    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    // The name comes back as UTF-16 in a String128, so it is read through a UTF-16 pointer before
    // comparing.
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))),
               "Default");

    units->release();
}
