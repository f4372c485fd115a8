/*
 * Paints a toggle as rings in the state colour: one centred ring when on, and two overlapping
 * rings when off. Mouse events start or stop the tooltip after the base handling.
 */
#include "VontraDorvoTopMonoStereoIconButton.h"

#include "ButtonStateColour.h"

VontraDorvoTopMonoStereoIconButton::VontraDorvoTopMonoStereoIconButton (const juce::String& name)
    : FloatPrecisionToggleButton (name)
{
    setName (name);
}

void VontraDorvoTopMonoStereoIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour (ButtonStateColour::of (*this, *colours, down, highlighted));

    const auto h = getFloatHeight();
    const auto thickness = 0.055f * h;
    // The diameter leaves room for the stroke: at height 40 the thickness is 2.2 and the diameter
    // is 22 − 4.4 = 17.6.
    const auto diameter = 0.55f * h - 2.0f * thickness;
    const auto ring = [&] (float ringCentreX)
    {
        g.drawEllipse (ringCentreX - diameter / 2.0f, getFloatCentreY() - diameter / 2.0f, diameter, diameter, thickness);
    };

    if (getToggleState())
    {
        ring (getFloatCentreX());
    }
    else
    {
        // The two centres are 0.56 diameters apart, so the rings overlap. At diameter 17.6 each
        // centre is about 4.93 from the middle.
        ring (getFloatCentreX() - 0.28f * diameter);
        ring (getFloatCentreX() + 0.28f * diameter);
    }
}

void VontraDorvoTopMonoStereoIconButton::mouseEnter (const juce::MouseEvent& e)
{
    FloatPrecisionToggleButton::mouseEnter (e);
    startTooltipTimer();
}

void VontraDorvoTopMonoStereoIconButton::mouseExit (const juce::MouseEvent& e)
{
    FloatPrecisionToggleButton::mouseExit (e);
    stopTooltip();
}

void VontraDorvoTopMonoStereoIconButton::mouseDown (const juce::MouseEvent& e)
{
    FloatPrecisionToggleButton::mouseDown (e);
    stopTooltip();
}
