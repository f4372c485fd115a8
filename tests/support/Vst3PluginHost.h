#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <optional>

/** Loads the built Kestrovan.vst3 through JUCE's VST3 hosting, as a host would. */
class Vst3PluginHost
{
public:
    explicit Vst3PluginHost (double sampleRate = 48000.0, int blockSize = 256);
    ~Vst3PluginHost();

    /** The module's description of the plug-in, if the module holds one. */
    static std::optional<juce::PluginDescription> describe();

    bool isLoaded() const { return plugin != nullptr; }
    juce::AudioPluginInstance& instance() { return *plugin; }

    /** The hosted parameter with this shown name, or nullptr. */
    juce::AudioProcessorParameter* parameter (const juce::String& shownName);

    /** The component state a hosted VST3 plug-in gives its host: the plug-in's
        own state blob followed by the wrapper's private data, which JUCE's VST3
        hosting keeps as base64 text in an XML element of its own. Empty when
        the host's state holds none. */
    static juce::MemoryBlock componentStateOf (juce::AudioPluginInstance& plugin);

    /** The plug-in's own parameter values by ID, plain, read from the state it
        gives the host. JUCE's VST3 hosting does not take the changes a plug-in
        makes on its audio thread into its parameter objects, so the state is
        where a host sees them. */
    static std::map<juce::String, float> parameterValuesOf (juce::AudioPluginInstance& plugin);

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
