#include "PluginStateAndPresetManager.h"

PluginStateAndPresetManager::PluginStateAndPresetManager (juce::AudioProcessor& p,
                                                          juce::AudioProcessorValueTreeState& tree,
                                                          juce::StringArray ids, juce::UndoManager& undo)
    : processor (p), parameters (tree), parameterIds (std::move (ids)), undoManager (undo)
{
}

void PluginStateAndPresetManager::getState (juce::MemoryBlock& destination, bool)
{
    const juce::ScopedLock lock (stateLock);
    destination.reset();

    if (auto xml = parameters.copyState().createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

void PluginStateAndPresetManager::setState (const void* data, int sizeInBytes, bool)
{
    const juce::ScopedLock lock (stateLock);

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameters.state.getType()))
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

void PluginStateAndPresetManager::loadInitialState()
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    undoManager.clearUndoHistory();
}

void PluginStateAndPresetManager::refreshComponent()
{
}
