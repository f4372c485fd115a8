/*
 * Keeps a button's toggle state and a tree parameter in step through a ParameterChangeRelay whose
 * callback is showValue.
 */
#include "ParameterButtonAttachment.h"

ParameterButtonAttachment::ParameterButtonAttachment (juce::AudioProcessorValueTreeState& tree,
                                                      const juce::String& parameterId, juce::Button& b)
    : button (b),
      relay (ParameterChangeRelay::forTreeParameter (tree, parameterId, [this] (float value) { showValue (value); }))
{
    // With no such parameter, no listener is added, and the destructor then removes none.
    if (relay == nullptr)
        return;

    relay->sendInitialUpdate();
    button.addListener (this);
}

ParameterButtonAttachment::~ParameterButtonAttachment()
{
    if (relay != nullptr)
        button.removeListener (this);
}

void ParameterButtonAttachment::showValue (float newValue)
{
    // Mutes buttonClicked while a parameter value is shown, so the click notification is not sent
    // back as a new gesture.
    const juce::ScopedValueSetter<bool> showing (ignoreCallbacks, true);
    // Values of 0.5 and above turn the button on.
    button.setToggleState (newValue >= 0.5f, juce::sendNotificationSync);
}

void ParameterButtonAttachment::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks)
        return;

    relay->setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
