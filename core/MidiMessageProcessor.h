#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "MidiMapManager.h"

class PluginStateAndPresetManager;

/** Applies mapped MIDI messages to parameters and preset commands, and turns
    messages into MIDI keys while a learn request is armed. */
class MidiMessageProcessor
{
public:
    MidiMessageProcessor (PluginStateAndPresetManager* presetManager, juce::AudioProcessorValueTreeState* parameters);
    virtual ~MidiMessageProcessor() = default;

    /** Audio thread, once per MIDI event of a block. */
    virtual void process (const juce::MidiMessage& message);

private:
    std::shared_ptr<MidiMapManager> midiMap;
    PluginStateAndPresetManager* presetManager;
    juce::AudioProcessorValueTreeState* parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMessageProcessor)
};
