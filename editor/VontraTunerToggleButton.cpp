/*
 * Paints the tuner toggle filled with the accent colour while on and outlined in it while off,
 * with the button text upper-cased and centred over the box.
 */
#include "VontraTunerToggleButton.h"

void VontraTunerToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto h = getFloatHeight();
    const auto lineThickness = 0.05f * h;
    const auto box = getLocalFloatBounds().reduced (0.5f * lineThickness);
    const auto accent = colours->get (97);
    const auto on = getToggleState();

    if (on)
    {
        // While on, pressing dims the fill to 70% alpha and hovering to 85%; while off, a grey
        // wash of 30% or 20% marks the same two states.
        g.setColour (accent.withAlpha (down ? 0.7f : (highlighted ? 0.85f : 1.0f)));
        g.fillRect (box);
    }
    else
    {
        if (down || highlighted)
        {
            g.setColour (juce::Colour (0xFF808080).withAlpha (down ? 0.3f : 0.2f));
            g.fillRect (box);
        }
        g.setColour (accent);
        g.drawRect (box, lineThickness);
    }

    g.setColour (on ? colours->get (0) : accent);
    g.setFont (fonts->get (15).withHeight (0.5f * h));
    g.drawText (getButtonText().toUpperCase(), getLocalFloatBounds(), juce::Justification::centred, true);
}
