#pragma once

#include <memory>
#include "FloatPrecisionComponent.h"
#include "VontraColors.h"
#include "VontraFonts.h"
#include "VontraLabel.h"

/** The small box that shows a slider's value while the user hovers, drags or
    types. Never takes clicks, so the mouse always reaches the slider below. */
class PopupValueLabel : public FloatPrecisionComponent
{
public:
    PopupValueLabel();

    virtual void setValue (float) {}
    virtual void setValues (float, float) {}

    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::String& getText() const noexcept { return text; }

    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();

    juce::String text;
    /** Size of the pop-up and its offset from the slider's centre, set by the owner. */
    float popupWidth = 1.0f, popupHeight = 1.0f, xOffset = 1.0f, yOffset = 1.0f;
    juce::Colour textColour;
    juce::Font font;
    float labelHeightFactor = 0.8f;

    VontraLabel valueLabel { "label", "-", juce::Justification::centred };
    VontraLabel editLabel { "label", "-", juce::Justification::centred };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupValueLabel)
};
