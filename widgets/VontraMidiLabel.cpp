/*
 * Sets text while holding the message-thread lock, and on every resize sets font entry 14 to half
 * the height.
 */
#include "VontraMidiLabel.h"

void VontraMidiLabel::setTextThreadSafe (const juce::String& newText)
{
    const juce::MessageManagerLock lock;
    setText (newText, juce::dontSendNotification);
}

void VontraMidiLabel::resized()
{
    VontraCentredLabel::resized();
    setFont (fonts->get (14).withHeight (0.5f * getFloatHeight()));
}
