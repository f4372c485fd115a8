#pragma once

#include <memory>
#include "FloatPrecisionComponent.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** The box a tooltip button shows after the mouse rests on it. A child of the
    window that shows it, placed by that window; never takes clicks. */
class VontraTooltipPopup : public FloatPrecisionComponent
{
public:
    /** Registers itself with the owner when the owner is a tooltip button. */
    VontraTooltipPopup (const juce::String& name, const juce::String& text, juce::Component* owner);
    explicit VontraTooltipPopup (const juce::String& name);

    void paint (juce::Graphics&) override;
    virtual void drawTooltipText (juce::Graphics&);

    void setText (const juce::String& newText) { text = newText; repaint(); }
    const juce::String& getText() const noexcept { return text; }

protected:
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraTooltipPopup)
};
