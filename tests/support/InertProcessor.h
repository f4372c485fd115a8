/*
 * Every override gives a fixed, empty answer: no sound, no MIDI either way, no editor, zero tail,
 * one unnamed program, and state that is neither written nor read.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** An audio processor that does nothing: something for a parameter tree to
    belong to, or a base for a test processor that overrides only what it
    watches. */
class InertProcessor : public juce::AudioProcessor
{
public:
    explicit InertProcessor (juce::String processorName) : name (std::move (processorName)) {}

    /* Takes a bus layout for tests that need particular inputs and outputs; the other constructor
       keeps the base's default buses. */
    InertProcessor (juce::String processorName, const BusesProperties& buses)
        : juce::AudioProcessor (buses), name (std::move (processorName))
    {
    }

    const juce::String getName() const override { return name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    /* Writes nothing, so the block stays as the caller passed it. */
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    const juce::String name;
};
