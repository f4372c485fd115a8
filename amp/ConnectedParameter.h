#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A parameter whose changes a stage tracks: where its atomic raw value lives,
    the value the stage last applied, and its ID. */
struct ConnectedParameter
{
    std::atomic<float>* rawValue = nullptr;
    float lastAppliedValue = 0.0f;
    juce::String parameterId;

    /** Records the parameter and takes its current value as the last applied one,
        without applying anything yet. */
    void connect (juce::AudioProcessorValueTreeState& tree, const juce::String& id);

    float getCurrentValue() const noexcept { return rawValue->load (std::memory_order_relaxed); }

    /** True when the current value differs from the last applied one. A NaN on
        either side counts as a change. */
    bool hasChanged() const noexcept { return ! (getCurrentValue() == lastAppliedValue); }

    /** Stores the current value as applied and returns it. */
    float takeCurrentValue() noexcept
    {
        lastAppliedValue = getCurrentValue();
        return lastAppliedValue;
    }
};
