#include "ParameterButtonAttachment.h"

ParameterButtonAttachment::ParameterButtonAttachment (juce::AudioProcessorValueTreeState& tree,
                                                      const juce::String& parameterId, juce::Button& b)
    : button (b)
{
    auto* parameter = tree.getParameter (parameterId);
    if (parameter == nullptr)
    {
        jassertfalse;
        return;
    }

    relay = std::make_unique<ParameterChangeRelay> (*parameter, [this] (float value) { showValue (value); },
                                                    tree.undoManager);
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
    const juce::ScopedValueSetter<bool> showing (ignoreCallbacks, true);
    button.setToggleState (newValue >= 0.5f, juce::sendNotificationSync);
}

void ParameterButtonAttachment::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks)
        return;

    relay->setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
