#pragma once

#include <memory>
#include "VontraCentredLabel.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** The line of a MIDI menu that shows the key mapped to its control. */
class VontraMidiLabel : public VontraCentredLabel
{
public:
    VontraMidiLabel (const juce::String& name, const juce::String& text) : VontraCentredLabel (name, text) {}

    /** Sets the text from any thread (waits for the message-thread lock). */
    void setTextThreadSafe (const juce::String& newText);

    void resized() override;

private:
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraMidiLabel)
};
