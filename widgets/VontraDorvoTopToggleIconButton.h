#pragma once

#include "TooltipIconButton.h"

/** A toggle drawn as an icon ("icon_" + its name); the icon stays bright while on.
    Shows its tooltip after the mouse rests on it for a second. */
class VontraDorvoTopToggleIconButton : public TooltipIconButton<FloatPrecisionToggleButton>
{
public:
    explicit VontraDorvoTopToggleIconButton (const juce::String& name) : TooltipIconButton (name) {}

protected:
    bool showsPressed (bool down) const override { return down || (isEnabled() && getToggleState()); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoTopToggleIconButton)
};
