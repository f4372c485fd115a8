#pragma once

#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterChangeRelay.h"

/** Binds a slider to a parameter of the tree, as the tree's own SliderAttachment
    does (range, skew, steps, text, double-click default, gestures and undo), but
    follows changes made off the message thread through a ParameterChangeRelay,
    so that automation never posts a message from the audio thread. Does nothing
    when the tree has no such parameter. */
class ParameterSliderAttachment : private juce::Slider::Listener
{
public:
    ParameterSliderAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                               juce::Slider& slider);
    ~ParameterSliderAttachment() override;

private:
    void setUpSlider (juce::RangedAudioParameter& parameter);
    void showValue (float newValue);

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    std::unique_ptr<ParameterChangeRelay> relay;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSliderAttachment)
};
