/*
 * Paints link text in the owner's custom colours or in shared colour entries 9 and 10. While
 * hovered or pressed it switches from font entry 15 to entry 16, the underlined recipe.
 */
#include "VontraHyperLinkButton.h"

VontraHyperLinkButton::VontraHyperLinkButton (const juce::String& name, const juce::String& textToShow)
    : FloatPrecisionTextButton (name), linkText (textToShow)
{
}

void VontraHyperLinkButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto h = getFloatHeight();
    auto area = getLocalFloatBounds();
    if (justification != juce::Justification::centred)
        area = { area.getX() + 0.4f * h, area.getY(), area.getWidth() - 0.8f * h, h };

    const bool active = highlighted || down;
    if (customColours)
        g.setColour (active ? hoverColour : normalColour);
    else
        g.setColour (active ? colours->get (9) : colours->get (10));

    g.setFont (fonts->get (active ? 16 : 15).withHeight (0.6f * h));
    g.drawText (linkText, area, justification, true);
}
