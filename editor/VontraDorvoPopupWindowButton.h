#pragma once

#include <memory>
#include "FloatPrecisionTextButton.h"
#include "VontraColors.h"
#include "VontraFonts.h"

/** The confirm and cancel buttons of the editor's small dialogs: a filled
    panel with its bottom-right corner cut off and a spaced caption. Its fill
    shows the state; a button given a custom colour (a dialog's main action)
    is filled with that colour instead of the palette's greys. */
class VontraDorvoPopupWindowButton : public FloatPrecisionTextButton
{
public:
    VontraDorvoPopupWindowButton (const juce::String& name, const juce::String& shownText);

    void paintButton (juce::Graphics&, bool mouseOver, bool down) override;
    void resized() override;

    /** Fills the button with this colour from now on, and repaints it. */
    void setCustomColour (juce::Colour colour);

    /** The fill for the given state, as paintButton uses it. */
    juce::Colour getFillColour (bool mouseOver, bool down) const;

    const juce::Path& getOutline() const noexcept { return outline; }
    const juce::String& getShownText() const noexcept { return text; }
    bool hasCustomFill() const noexcept { return hasCustomColour; }

private:
    std::shared_ptr<VontraColors> colours = VontraColors::getSharedInstance();
    std::shared_ptr<VontraFonts> fonts = VontraFonts::getSharedInstance();
    juce::Path outline;
    juce::String text;
    bool hasCustomColour = false;
    juce::Colour customColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraDorvoPopupWindowButton)
};
