#pragma once

#include <memory>
#include "FloatPrecisionRotarySlider.h"
#include "TooltipSlider.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** The metronome's tempo: a number that changes when dragged up or down
    (60 to 240 BPM). */
class MetronomeBPMSlider : public TooltipSlider<FloatPrecisionRotarySlider>
{
public:
    static constexpr int minimumBpm = 60, maximumBpm = 240, defaultBpm = 120;

    explicit MetronomeBPMSlider (const juce::String& name = "metronome bpm slider");

    void paint (juce::Graphics&) override;

private:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeBPMSlider)
};
