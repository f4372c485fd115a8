/*
 * Paints a text-only button: only the text colour reflects its state, and the text uses font entry
 * 25 at 55 % of the height.
 */
#include "VontraDorvoTopButton.h"

#include "ButtonStateColour.h"

VontraDorvoTopButton::VontraDorvoTopButton (const juce::String& name, const juce::String& buttonText)
    : FloatPrecisionTextButton (name)
{
    setButtonText (buttonText);
}

void VontraDorvoTopButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    g.setFont (fonts->get (25).withHeight (0.55f * getFloatHeight()));
    g.setColour (ButtonStateColour::of (*this, *colours, down, highlighted));
    drawButtonText (g);
}

void VontraDorvoTopButton::drawButtonText (juce::Graphics& g)
{
    // The text is centred in the whole local bounds; the final true lets it shrink to an ellipsis
    // when it does not fit.
    g.drawText (getButtonText(), getLocalFloatBounds(), juce::Justification::centred, true);
}
