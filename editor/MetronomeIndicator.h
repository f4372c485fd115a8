#pragma once

#include "FloatPrecisionComponent.h"

/** The metronome's beat light: a dot that alternates between two blues on
    every beat while the metronome plays. */
class MetronomeIndicator : public FloatPrecisionComponent
{
public:
    explicit MetronomeIndicator (const juce::String& name = {}) : FloatPrecisionComponent (name) {}

    void paint (juce::Graphics&) override;

    bool beatColour = false;
    bool lit = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeIndicator)
};
