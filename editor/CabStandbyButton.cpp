#include "CabStandbyButton.h"

CabStandbyButton::CabStandbyButton (const juce::String& name) : FloatPrecisionToggleButton (name)
{
    setName (name);
    symbol.preallocateSpace (35);
}

void CabStandbyButton::resized()
{
    const auto w = getFloatWidth();
    const auto h = getFloatHeight();
    const auto cx = getFloatCentreX();
    const auto cy = getFloatCentreY();
    const auto radius = 0.23f * w;

    stroke = juce::PathStrokeType (0.06f * h, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    symbol.clear();
    // The ring is open at the top, where the bar stands.
    symbol.addCentredArc (cx, cy, radius, radius, 0.0f, 0.628f, 5.652f, true);
    symbol.startNewSubPath (cx, cy - radius - 0.06f * h);
    symbol.lineTo (cx, cy - radius + 0.14f * h);
}

juce::uint8 CabStandbyButton::greyFor (bool on, bool highlighted, bool down)
{
    if (down)
        return 210;
    if (highlighted)
        return on ? 190 : 125;
    return on ? 160 : 60;
}

void CabStandbyButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto grey = greyFor (getToggleState(), highlighted, down);
    g.setColour (juce::Colour::fromRGB (grey, grey, grey));
    g.strokePath (symbol, stroke);
}
