#pragma once

#include "TooltipIconButton.h"

/** A button drawn as an icon ("icon_" + its name) in its state colour.
    Shows its tooltip after the mouse rests on it for a second. */
class VontraDorvoTopIconButton : public TooltipIconButton<FloatPrecisionTextButton>
{
public:
    explicit VontraDorvoTopIconButton (const juce::String& name) : TooltipIconButton (name) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoTopIconButton)
};
