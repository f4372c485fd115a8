#pragma once

#include <memory>
#include "FloatPrecisionTextButton.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** The close button in a pop-up's top-right corner: a thin cross that lights
    up while hovered or pressed. */
class QuitButton : public FloatPrecisionTextButton
{
public:
    explicit QuitButton (const juce::String& name = "quit") : FloatPrecisionTextButton (name) {}

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuitButton)
};
