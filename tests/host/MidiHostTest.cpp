#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/TemporaryHome.h"
#include "support/Vst3PluginHost.h"

namespace
{
    /** Runs blocks of silence through the plug-in with these events in the first. */
    void play (juce::AudioPluginInstance& plugin, juce::MidiBuffer events, int blocks = 3)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int block = 0; block < blocks; ++block)
        {
            buffer.clear();
            plugin.processBlock (buffer, events);
            events.clear();
        }
    }

    /** The plug-in's own parameter values, plain, read from the state it
        gives the host. JUCE's VST3 hosting does not take the changes a plug-in
        makes on its audio thread into its parameter objects, so the state is
        where a host sees them. */
    std::map<juce::String, float> pluginValues (juce::AudioPluginInstance& plugin)
    {
        const auto component = Vst3PluginHost::componentStateOf (plugin);
        const auto* bytes = static_cast<const char*> (component.getData());
        std::map<juce::String, float> values;
        for (size_t offset = 0; offset + 8 < component.getSize(); ++offset)
        {
            if (std::memcmp (bytes + offset, "VC2!", 4) != 0)
                continue;
            if (const auto state = juce::AudioProcessor::getXmlFromBinary (bytes + offset, (int) (component.getSize() - offset)))
                for (auto* parameter : state->getChildWithTagNameIterator ("PARAM"))
                    values[parameter->getStringAttribute ("id")] = (float) parameter->getDoubleAttribute ("value");
            break;
        }
        return values;
    }
}

TEST (Vst3HostMidi, MappedControllersAndProgramChangesDriveParameters)
{
    TemporaryHome home;
    ASSERT_TRUE (home.writeMidiMap ("input-gain=\"C7\" cab-on=\"P3\" stomp-on=\"C64_127\" power-amp-resonance_value_7=\"C40_1\""));

    Vst3PluginHost host;
    ASSERT_TRUE (host.isLoaded());
    auto& plugin = host.instance();
    plugin.prepareToPlay (48000.0, 256);

    auto values = pluginValues (plugin);
    ASSERT_EQ (values.size(), 18u);
    EXPECT_EQ (values["input-gain"], 0.0f);
    EXPECT_EQ (values["cab-on"], 1.0f);
    EXPECT_EQ (values["stomp-on"], 1.0f);
    EXPECT_EQ (values["power-amp-resonance"], 0.0f);

    // Controllers reach a VST3 plug-in as parameter changes and are turned
    // back into MIDI inside it; program changes come as events.
    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::controllerEvent (1, 7, 127), 0);
    events.addEvent (juce::MidiMessage::programChange (1, 3), 16);
    events.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 32);
    events.addEvent (juce::MidiMessage::controllerEvent (1, 40, 1), 48);
    play (plugin, events);
    values = pluginValues (plugin);
    EXPECT_EQ (values["input-gain"], 12.0f);
    EXPECT_EQ (values["cab-on"], 0.0f);
    EXPECT_EQ (values["stomp-on"], 0.0f);
    EXPECT_EQ (values["power-amp-resonance"], 7.0f);

    juce::MidiBuffer lower;
    lower.addEvent (juce::MidiMessage::controllerEvent (3, 7, 0), 0);
    play (plugin, lower);
    EXPECT_EQ (pluginValues (plugin)["input-gain"], -12.0f);

    plugin.releaseResources();
}

TEST (Vst3HostMidi, UnmappedMessagesLeaveTheParametersAlone)
{
    TemporaryHome home;
    ASSERT_TRUE (home.writeMidiMap ("input-gain=\"\" cab-on=\"C123\" stomp-on=\"P9\""));

    Vst3PluginHost host;
    ASSERT_TRUE (host.isLoaded());
    auto& plugin = host.instance();
    plugin.prepareToPlay (48000.0, 256);

    auto expected = pluginValues (plugin);
    ASSERT_EQ (expected.size(), 18u);

    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::controllerEvent (1, 7, 127), 0);
    events.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 1);
    events.addEvent (juce::MidiMessage::programChange (1, 3), 2);
    events.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    events.addEvent (juce::MidiMessage::programChange (1, 9), 4);
    play (plugin, events);

    // Only the mapped program change did anything.
    expected["stomp-on"] = 0.0f;
    EXPECT_EQ (pluginValues (plugin), expected);

    plugin.releaseResources();
}
