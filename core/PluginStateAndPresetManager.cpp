#include "PluginStateAndPresetManager.h"

#include "EmbeddedPresetLookup.h"


PluginStateAndPresetManager::PluginStateAndPresetManager (juce::AudioProcessor& p,
                                                          juce::AudioProcessorValueTreeState& t,
                                                          const juce::StringArray& watchedParameterIds,
                                                          juce::UndoManager& u)
    : StateAndPresetManager (p, t, watchedParameterIds, u), pluginPresets (PluginPresets::getSharedInstance())
{
    // The input side belongs to the player's rig, not to the sound.
    for (const auto* id : { "gate-threshold", "input-gain", "input-transpose" })
    {
        saveExclusions.add (id);
        loadExclusions.add (id);
    }

    refreshPresetList();
    setUIWidth (pluginUiWidth);
}

void PluginStateAndPresetManager::loadEmbeddedPreset (const juce::String& presetName)
{
    int size = 0;
    if (const auto* data = getEmbeddedPresetData (presetName, size))
        setState (data, size, false);
}

void PluginStateAndPresetManager::beforeStateWrite (std::unique_ptr<juce::XmlElement>& state)
{
    onBeforeStateWrite (state);
}

void PluginStateAndPresetManager::afterStateRead (std::unique_ptr<juce::XmlElement>& state)
{
    onAfterStateRead (state);
}

void PluginStateAndPresetManager::setUIWidth (int width)
{
    uiWidth = width;
    defaultUiWidth = width;
}

const char* PluginStateAndPresetManager::getEmbeddedPresetData (const juce::String& presetName, int& sizeInBytes)
{
    return EmbeddedPresetLookup::getEmbeddedPresetData (presetName, sizeInBytes);
}
