#include "support/Vst3PluginHost.h"

#include <gtest/gtest.h>

#include <cstring>

std::optional<juce::PluginDescription> Vst3PluginHost::describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, KESTROVAN_VST3_PATH);

    if (found.isEmpty())
        return std::nullopt;

    return *found.getFirst();
}

Vst3PluginHost::Vst3PluginHost (double sampleRate, int blockSize)
{
    const auto description = describe();
    if (! description.has_value())
    {
        ADD_FAILURE() << "no plug-in found in " << KESTROVAN_VST3_PATH;
        return;
    }

    juce::VST3PluginFormat format;
    juce::String error;
    plugin = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
    if (plugin == nullptr)
        ADD_FAILURE() << "the plug-in did not load: " << error;
}

Vst3PluginHost::~Vst3PluginHost()
{
    plugin.reset();
}

juce::AudioProcessorParameter* Vst3PluginHost::parameter (const juce::String& shownName)
{
    for (auto* candidate : plugin->getParameters())
        if (candidate->getName (100) == shownName)
            return candidate;
    return nullptr;
}

juce::MemoryBlock Vst3PluginHost::componentStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (wrapper == nullptr || wrapper->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock component;
    if (! component.fromBase64Encoding (wrapper->getChildByName ("IComponent")->getAllSubText()))
        return {};

    return component;
}

std::map<juce::String, float> Vst3PluginHost::parameterValuesOf (juce::AudioPluginInstance& plugin)
{
    const auto component = componentStateOf (plugin);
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
