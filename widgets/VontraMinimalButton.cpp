/*
 * Paints the component name, centred in an area inset by 7 % of the height. While enabled and
 * hovered or pressed, a rounded highlight in colour 33 is drawn under it, at alpha 0.5 when
 * hovered and 0.75 when pressed.
 */
#include "VontraMinimalButton.h"

void VontraMinimalButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto h = getFloatHeight();
    const auto inset = 0.07f * h;
    const auto area = getLocalFloatBounds().reduced (inset);

    if (isEnabled() && (down || highlighted))
    {
        g.setColour (colours->get (33).withAlpha (down ? 0.75f : 0.5f));
        g.fillRoundedRectangle (area, 0.15f * h);
    }

    g.setColour (colours->get (isEnabled() ? 9 : 12));
    g.setFont (fonts->get (14).withHeight (0.5f * h));
    g.drawText (getName(), area, juce::Justification::centred, true);
}
