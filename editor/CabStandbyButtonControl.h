#pragma once

#include "ButtonBinding.h"
#include "CabStandbyButton.h"

/** The cabinet's on/off button bound to its parameter (it has no MIDI menu). */
struct CabStandbyButtonControl
{
    explicit CabStandbyButtonControl (const juce::String& parameterId)
        : binding (parameterId, attachment, button)
    {
    }

    CabStandbyButton button { "Cab on button" };
    ButtonBinding::Holder attachment;
    /** Last: it points at the members above, which exist by then. */
    ButtonBinding binding;
};
