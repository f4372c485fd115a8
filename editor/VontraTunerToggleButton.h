#pragma once

#include <memory>
#include "VontraBaseToggleButton.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** The tuner window's toggle: a light box with dark text while on, an
    outlined box with light text while off. */
class VontraTunerToggleButton : public VontraBaseToggleButton
{
public:
    explicit VontraTunerToggleButton (const juce::String& buttonText) : VontraBaseToggleButton (buttonText) {}

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraTunerToggleButton)
};
