#pragma once

#include <memory>
#include "FloatPrecisionToggleButton.h"
#include "TooltipConnection.h"
#include "VontraColors.h"

/** A toggle drawn as an icon ("icon_" + its name); the icon stays bright while on.
    Shows its tooltip after the mouse rests on it for a second. */
class VontraDorvoTopToggleIconButton : public FloatPrecisionToggleButton,
             public TooltipConnection
{
public:
    explicit VontraDorvoTopToggleIconButton (const juce::String& name);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    const juce::Image& getIcon() const noexcept { return icon; }

protected:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    juce::Image icon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoTopToggleIconButton)
};
