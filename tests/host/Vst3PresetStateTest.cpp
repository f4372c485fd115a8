#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "BinaryXmlContainer.h"
#include "support/Vst3PluginHost.h"

namespace
{
    /** The plug-in's own state, read from what it gives the host. */
    std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& plugin)
    {
        const auto component = Vst3PluginHost::componentStateOf (plugin);
        return BinaryXmlContainer::read (component.getData(), (int) component.getSize());
    }

    void applyPluginState (juce::AudioPluginInstance& plugin, const juce::String& stateXml)
    {
        const auto state = juce::parseXML (stateXml);
        ASSERT_NE (state, nullptr);
        juce::MemoryBlock component;
        BinaryXmlContainer::write (*state, component);

        juce::XmlElement head ("VST3PluginState");
        head.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
        juce::MemoryBlock hostBlob;
        juce::AudioProcessor::copyXmlToBinary (head, hostBlob);
        plugin.setStateInformation (hostBlob.getData(), (int) hostBlob.getSize());
    }

    const juce::String cleanState = "<PARAMETERS PresetName=\"Clean\" lastUIWidth=\"1400\" lastUIHeight=\"800\" "
                                    "presetWasModified=\"0\" first-load-pro-tools=\"1\">"
                                    "<PARAM id=\"kestrovan-gain\" value=\"7.5\"/>"
                                    "<PARAM id=\"cab-mix\" value=\"0.25\"/>"
                                    "<PARAM id=\"input-gain\" value=\"3\"/>"
                                    "<PARAM id=\"studioEnv\" value=\"1\"/>"
                                    "</PARAMETERS>";
}

TEST (Vst3PresetState, PlugInStateCarriesThePresetNameSizeAndValues)
{
    Vst3PluginHost host;
    ASSERT_TRUE (host.isLoaded());
    applyPluginState (host.instance(), cleanState);

    EXPECT_NEAR (host.parameter ("Kestrovan: Gain")->getValue(), 0.75f, 0.001f);
    EXPECT_NEAR (host.parameter ("Cab: Mix")->getValue(), 0.25f, 0.001f);
    EXPECT_NEAR (host.parameter ("Input Gain")->getValue(), 15.0f / 24.0f, 0.001f);

    const auto state = pluginStateOf (host.instance());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "PARAMETERS");
    EXPECT_EQ (state->getStringAttribute ("PresetName"), "Clean");
    EXPECT_EQ (state->getStringAttribute ("presetWasModified"), "0");
    EXPECT_EQ (state->getStringAttribute ("lastUIWidth"), "1400");
    EXPECT_EQ (state->getStringAttribute ("lastUIHeight"), "800");
    EXPECT_EQ (state->getNumChildElements(), 18);
    EXPECT_EQ (state->getChildByAttribute ("id", "studioEnv"), nullptr);
    EXPECT_NEAR (state->getChildByAttribute ("id", "kestrovan-gain")->getDoubleAttribute ("value"), 7.5, 0.001);
}

TEST (Vst3PresetState, HostSessionRestoresTheNameAndTheModifiedMarkInANewInstance)
{
    juce::MemoryBlock session;
    {
        Vst3PluginHost host;
        ASSERT_TRUE (host.isLoaded());
        applyPluginState (host.instance(), cleanState);
        host.parameter ("Kestrovan: Low")->setValueNotifyingHost (0.9f);

        const auto state = pluginStateOf (host.instance());
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getStringAttribute ("PresetName"), "Clean");
        EXPECT_EQ (state->getStringAttribute ("presetWasModified"), "1");
        host.instance().getStateInformation (session);
    }

    Vst3PluginHost host;
    ASSERT_TRUE (host.isLoaded());
    host.instance().setStateInformation (session.getData(), (int) session.getSize());

    EXPECT_NEAR (host.parameter ("Kestrovan: Low")->getValue(), 0.9f, 0.001f);
    EXPECT_NEAR (host.parameter ("Kestrovan: Gain")->getValue(), 0.75f, 0.001f);
    const auto state = pluginStateOf (host.instance());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("PresetName"), "Clean");
    EXPECT_EQ (state->getStringAttribute ("presetWasModified"), "1");
    EXPECT_EQ (state->getStringAttribute ("lastUIWidth"), "1400");
}
