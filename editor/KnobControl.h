#pragma once

#include "DorvoEditablePopupValueLabel.h"
#include "SliderBinding.h"
#include "VontraMidiMenu.h"

/** A panel knob with its value pop-up and MIDI menu, bound to its parameter. */
template <typename KnobType>
struct KnobControl
{
    static constexpr int numberOfFrames = 101;

    KnobControl (const juce::String& controlName, const juce::String& parameterId)
        : knob (controlName, numberOfFrames),
          midiMenu (controlName + " Midi Menu"),
          binding (parameterId, attachment, knob, valuePopup, midiMenu)
    {
    }

    KnobType knob;
    DorvoEditablePopupValueLabel valuePopup;
    VontraMidiMenu midiMenu;
    SliderBinding::Holder attachment;
    /** Last: it points at the members above, which exist by then. */
    SliderBinding binding;
};
