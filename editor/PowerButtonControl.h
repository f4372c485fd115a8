#pragma once

#include "ButtonBinding.h"
#include "VontraMidiMenu.h"
#include "VontraSharedPngToggleOneAssetButton.h"

/** A panel switch drawn from artwork, bound to its parameter, with its MIDI menu.
    The stomp panel's boost switch has the same shape with an only-on switch. */
template <typename Switch = VontraSharedPngToggleOneAssetButton>
struct PowerButtonControl
{
    template <typename... SwitchArguments>
    PowerButtonControl (const juce::String& controlName, const juce::String& parameterId, SwitchArguments... switchArguments)
        : button (controlName, switchArguments...),
          midiMenu (controlName + " Midi Menu"),
          binding (parameterId, attachment, button)
    {
    }

    Switch button;
    ButtonBinding::Holder attachment;
    VontraMidiMenu midiMenu;
    /** Last: it points at the members above, which exist by then. */
    ButtonBinding binding;
};
