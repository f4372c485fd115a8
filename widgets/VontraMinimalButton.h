#pragma once

#include <memory>
#include "FloatPrecisionTextButton.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** A button that shows its component name, with a soft highlight while
    hovered or pressed. */
class VontraMinimalButton : public FloatPrecisionTextButton
{
public:
    explicit VontraMinimalButton (const juce::String& name) : FloatPrecisionTextButton (name) {}

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraMinimalButton)
};
