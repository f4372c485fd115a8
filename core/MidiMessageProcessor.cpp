#include "MidiMessageProcessor.h"

MidiMessageProcessor::MidiMessageProcessor (PluginStateAndPresetManager* presets,
                                            juce::AudioProcessorValueTreeState* tree)
    : midiMap (MidiMapManager::getSharedInstance()), presetManager (presets), parameters (tree)
{
}

void MidiMessageProcessor::process (const juce::MidiMessage&)
{
}
