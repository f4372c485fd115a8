#pragma once

#include <memory>
#include "FloatPrecisionRotarySlider.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** A vector-drawn knob: a ring, a position dot and the value as text. */
class VontraDorvoFlatRotarySlider : public FloatPrecisionRotarySlider
{
public:
    VontraDorvoFlatRotarySlider (const juce::String& name, int numberOfDecimals);

    void paint (juce::Graphics&) override;
    /** Draws the value text in the current colour. */
    virtual void drawValueText (juce::Graphics&);
    /** The text drawValueText shows for the current value. */
    virtual juce::String getValueText() const;

    /** Angle of the position dot (radians, y growing downwards). */
    float getDotAngle();
    juce::Point<float> getDotCentre();
    juce::Colour getRingColour() const;

    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    int decimals;
    float startAngle = 0.8f * juce::MathConstants<float>::pi;
    float endAngle = 2.2f * juce::MathConstants<float>::pi;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoFlatRotarySlider)
};
