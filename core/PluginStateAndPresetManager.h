#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Saves and restores the processor's state for the host and for preset files. */
class PluginStateAndPresetManager
{
public:
    PluginStateAndPresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
                                 juce::StringArray parameterIds, juce::UndoManager& undoManager);
    virtual ~PluginStateAndPresetManager() = default;

    /** Replaces the block's contents with the state in host form (true) or preset form (false). */
    void getState (juce::MemoryBlock& destination, bool isHostState);

    /** Applies a state blob of either form. */
    void setState (const void* data, int sizeInBytes, bool isHostState);

    /** MIDI preset commands (audio thread): hand the request to the preset bar. */
    void selectPresetByName (const juce::String&) {}
    void switchPreset (bool) {}

    void loadInitialState();
    void refreshComponent();

    /** Set while a first load under Pro Tools is still to come; stored as "first-load-pro-tools". */
    bool firstLoadProTools = true;

    juce::CriticalSection stateLock;

private:
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    juce::StringArray parameterIds;
    juce::UndoManager& undoManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginStateAndPresetManager)
};
