#pragma once

#include "DorvoHorizontalSliderWithPopup.h"
#include "DorvoPopupTwoDecimalsEditableValueLabel.h"
#include "SliderBinding.h"
#include "VontraMidiMenu.h"

/** The cabinet's mix slider with its two-decimal value pop-up and MIDI menu. */
struct MixSliderControl
{
    explicit MixSliderControl (const juce::String& parameterId)
        : binding (parameterId, attachment, slider, valuePopup, midiMenu)
    {
    }

    DorvoHorizontalSliderWithPopup slider { "Cab mix" };
    DorvoPopupTwoDecimalsEditableValueLabel valuePopup;
    VontraMidiMenu midiMenu { juce::String ("Cab mix") + " Midi Menu" };
    SliderBinding::Holder attachment;
    /** Last: it points at the members above, which exist by then. */
    SliderBinding binding;
};
