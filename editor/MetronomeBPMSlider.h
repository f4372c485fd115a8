#pragma once

#include "FloatPrecisionRotarySlider.h"
#include "TooltipConnection.h"

/** The metronome's tempo control, 60 to 240 BPM. Minimal form: JUCE's drawing. */
class MetronomeBPMSlider : public FloatPrecisionRotarySlider,
                           public TooltipConnection
{
public:
    explicit MetronomeBPMSlider (const juce::String& name = "metronome bpm slider");

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeBPMSlider)
};
