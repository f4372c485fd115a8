#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "VontraColors.h"

/** The colour that shows a button's state: its buttons draw no background,
    only text or icon in this colour. */
struct ButtonStateColour
{
    static juce::Colour of (const juce::Button& button, const VontraColors& colours, bool pressed, bool hovered)
    {
        if (! button.isEnabled()) return colours[123];
        if (pressed) return colours[9];
        if (hovered) return colours[10];
        return colours[12];
    }
};
