#pragma once

#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterSliderAttachment.h"

class PopupValueLabel;
class VontraMidiMenu;

/** Binds a slider, its value pop-up and its MIDI menu to a parameter. Owns nothing. */
struct SliderBinding
{
    using Holder = std::unique_ptr<ParameterSliderAttachment>;

    SliderBinding (const juce::String& id, Holder& holder, juce::Slider& sliderToBind, PopupValueLabel& popup, VontraMidiMenu& menu)
        : control (&sliderToBind), valuePopup (&popup), slider (&sliderToBind), attachmentHolder (&holder), parameterId (id), midiMenu (&menu) {}

    juce::Component* control;
    PopupValueLabel* valuePopup;
    juce::Slider* slider;
    Holder* attachmentHolder;
    juce::String parameterId;
    VontraMidiMenu* midiMenu;
};
