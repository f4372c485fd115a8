#pragma once

#include <memory>
#include "FloatPrecisionVerticalSlider.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** The tuner's reference-pitch control: an outlined box showing the value in
    hertz, changed by dragging up or down. */
class VontraFineTuneSlider : public FloatPrecisionVerticalSlider
{
public:
    explicit VontraFineTuneSlider (const juce::String& name = "fine tune slider");

    void paint (juce::Graphics&) override;

    /** The value as shown: its shortest decimal form and " Hz" (440 gives "440 Hz"). */
    static juce::String valueText (double value);

private:
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraFineTuneSlider)
};
