#pragma once

#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterChangeRelay.h"

/** Binds a button's toggle state to a parameter of the tree, as the tree's own
    ButtonAttachment does (a click is one gesture; a parameter change toggles the
    button with a click notification), but follows changes made off the message
    thread through a ParameterChangeRelay, so that automation never posts a
    message from the audio thread. Does nothing when the tree has no such parameter. */
class ParameterButtonAttachment : private juce::Button::Listener
{
public:
    ParameterButtonAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                               juce::Button& button);
    ~ParameterButtonAttachment() override;

private:
    void showValue (float newValue);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    std::unique_ptr<ParameterChangeRelay> relay;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterButtonAttachment)
};
