#pragma once

#include "FloatPrecisionComponent.h"

/** The metronome's beat dot. Minimal form: a plain dot. */
class MetronomeIndicator : public FloatPrecisionComponent
{
public:
    MetronomeIndicator() = default;

    void paint (juce::Graphics&) override;

    bool beatColour = false;
    bool lit = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeIndicator)
};
