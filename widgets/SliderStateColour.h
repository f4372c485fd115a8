#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "VontraColors.h"

/** The colour that shows a small slider's state, for sliders drawn as a
    single stroke or text: disabled, held, hovered or at rest. */
struct SliderStateColour
{
    static juce::Colour of (const juce::Component& slider, const VontraColors& colours)
    {
        if (! slider.isEnabled()) return colours[139];
        if (slider.isMouseButtonDown()) return colours[9];
        if (slider.isMouseOver()) return colours[10];
        return colours[12];
    }
};
