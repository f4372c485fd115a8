#pragma once

#include "ButtonBinding.h"
#include "SectionButton.h"

/** A sections-bar button bound to the stage switch it shows. */
struct SectionButtonControl
{
    SectionButtonControl (const juce::String& buttonName, const juce::String& iconName, const juce::String& parameterId)
        : button (buttonName, iconName), binding (parameterId, attachment, button)
    {
    }

    SectionButton button;
    ButtonBinding::Holder attachment;
    /** Last: it points at the members above, which exist by then. */
    ButtonBinding binding;
};
