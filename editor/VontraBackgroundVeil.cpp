/*
 * Covers the editor with translucent black, square or rounded, and reports each press to onClick.
 */
#include "VontraBackgroundVeil.h"

VontraBackgroundVeil::VontraBackgroundVeil() = default;

VontraBackgroundVeil::VontraBackgroundVeil (float corner)
    : rounded (true), cornerFactor (corner)
{
}

void VontraBackgroundVeil::mouseDown (const juce::MouseEvent&)
{
    onClick();
}

void VontraBackgroundVeil::paint (juce::Graphics& g)
{
    const auto area = getLocalFloatBounds();
    g.setColour (juce::Colours::black.withAlpha (opacity));

    // The corner size scales with the smaller side: a corner factor of 0.05 on a 400 x 300 veil
    // gives 15 px corners.
    if (rounded)
        g.fillRoundedRectangle (area, cornerFactor * juce::jmin (area.getWidth(), area.getHeight()));
    else
        g.fillRect (area);
}
