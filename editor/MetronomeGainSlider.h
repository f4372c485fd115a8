#pragma once

#include "TooltipSlider.h"
#include "VontraDorvoFlatHorizontalSlider.h"

/** The metronome's level, -24 to +12 dB: a thin track with a hexagonal thumb. */
class MetronomeGainSlider : public TooltipSlider<VontraDorvoFlatHorizontalSlider>
{
public:
    explicit MetronomeGainSlider (const juce::String& name = "metronome gain slider");

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeGainSlider)
};
