/*
 * Declares the learn button. onMouseExitEvent starts as a no-op lambda, so exits are safe to
 * forward before an owner sets it.
 */
#pragma once

#include <functional>
#include <memory>
#include "FloatPrecisionTextButton.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** The "MIDI LEARN" line of a MIDI menu. */
class VontraMidiLearnButton : public FloatPrecisionTextButton
{
public:
    explicit VontraMidiLearnButton (const juce::String& name) : FloatPrecisionTextButton (name) {}

    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void mouseExit (const juce::MouseEvent&) override;

    /* VontraMidiMenu replaces this so that leaving the button counts as leaving the menu. */
    std::function<void (const juce::MouseEvent&)> onMouseExitEvent = [] (const juce::MouseEvent&) {};

private:
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    float fontHeight = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraMidiLearnButton)
};
