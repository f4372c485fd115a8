#pragma once

#include "TooltipConnection.h"
#include "VontraDorvoTopButton.h"

/** A text button that shows its tooltip after the mouse rests on it for a second. */
class VontraDorvoTooltipButton : public VontraDorvoTopButton,
                                 public TooltipConnection
{
public:
    VontraDorvoTooltipButton (const juce::String& name, const juce::String& buttonText) : VontraDorvoTopButton (name, buttonText) {}

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoTooltipButton)
};
