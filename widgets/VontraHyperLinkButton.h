#pragma once

#include <memory>
#include "FloatPrecisionTextButton.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** A text link, underlined while hovered. It only draws: opening the link is
    the owner's click callback. */
class VontraHyperLinkButton : public FloatPrecisionTextButton
{
public:
    VontraHyperLinkButton (const juce::String& name, const juce::String& textToShow);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::String linkText;
    bool customColours = false;
    juce::Colour normalColour { juce::Colours::black }, hoverColour { juce::Colours::black };
    juce::Justification justification { juce::Justification::centred };

private:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraHyperLinkButton)
};
