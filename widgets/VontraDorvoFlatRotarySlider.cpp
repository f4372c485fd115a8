/*
 * Draws the knob as a ring inset by half its stroke width. A dot sits at 0.35 of the width from
 * the centre, at the angle that matches the value. The value text is drawn through overridable
 * hooks.
 */
#include "VontraDorvoFlatRotarySlider.h"

VontraDorvoFlatRotarySlider::VontraDorvoFlatRotarySlider (const juce::String& name, int numberOfDecimals)
    : FloatPrecisionRotarySlider (name), decimals (numberOfDecimals)
{
}

float VontraDorvoFlatRotarySlider::getDotAngle()
{
    const auto proportion = (float) valueToProportionOfLength (getValue());
    // A sweep of 1.4π. Proportion 0.5 gives 1.5π, where cos is 0 and sin is -1, so with y growing
    // downwards the dot sits straight above the centre.
    return startAngle + (endAngle - startAngle) * proportion;
}

juce::Point<float> VontraDorvoFlatRotarySlider::getDotCentre()
{
    const auto distance = 0.35f * getFloatWidth();
    const auto angle = getDotAngle();
    return { getFloatCentreX() + distance * std::cos (angle), getFloatCentreY() + distance * std::sin (angle) };
}

juce::Colour VontraDorvoFlatRotarySlider::getRingColour() const
{
    if (! isEnabled())
        return colours->get (123);
    return colours->get (isMouseOverOrDragging() ? 9 : 27);
}

void VontraDorvoFlatRotarySlider::paint (juce::Graphics& g)
{
    const auto x = getFloatX(), y = getFloatY(), w = getFloatWidth(), h = getFloatHeight();
    // e is the dot's radius. Example: w=100 gives e=4.7 and a ring 3.76 thick.
    const auto e = 0.047f * w;
    const auto thickness = 0.8f * e;

    g.setColour (getRingColour());
    g.drawEllipse (x + thickness / 2.0f, y + thickness / 2.0f, w - thickness, h - thickness, thickness);

    const auto dot = getDotCentre();
    g.fillEllipse (dot.x - e, dot.y - e, 2.0f * e, 2.0f * e);

    // Drawn last, in the ring colour that is still set, since drawValueText sets no colour of its
    // own.
    drawValueText (g);
}

juce::String VontraDorvoFlatRotarySlider::getValueText() const
{
    // Rounded to the knob's decimals, for example 2 gives "3.14".
    return juce::String (getValue(), decimals);
}

void VontraDorvoFlatRotarySlider::drawValueText (juce::Graphics& g)
{
    g.setFont (fonts->get (26).withHeight (0.25f * getFloatHeight()));
    g.drawText (getValueText(), getLocalFloatBounds(), juce::Justification::centred, true);
}
