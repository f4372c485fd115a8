#pragma once

#include <memory>
#include "FloatPrecisionTextButton.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** A text button whose state shows only in the colour of its text. */
class VontraDorvoTopButton : public FloatPrecisionTextButton
{
public:
    VontraDorvoTopButton (const juce::String& name, const juce::String& buttonText);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    virtual void drawButtonText (juce::Graphics&);

protected:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoTopButton)
};
