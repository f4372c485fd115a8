#include "StudioEnvButton2.h"

#include "EmbeddedImages.h"

StudioEnvButton2::StudioEnvButton2() : VontraPngToggleButton ("Studio Environment button")
{
    onImage = getCachedImage ("headphones_3");
    offImage = onImage;
    setClickingTogglesState (true);
}

juce::Colour StudioEnvButton2::stateColour (bool down, bool over, bool on) const
{
    if (down)
        return colours->get (128);
    if (over)
        return colours->get (on ? 129 : 130);
    return colours->get (on ? 131 : 132);
}

void StudioEnvButton2::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setColour (stateColour (isMouseButtonDown(), isMouseOver(), getToggleState()));

    const auto area = getLocalFloatBounds();
    const auto thickness = 0.0376f * area.getWidth();
    g.drawRoundedRectangle (area.reduced (thickness / 2.0f), thickness, thickness);

    if (onImage.isValid())
        g.drawImage (onImage, area.reduced (0.25f * area.getHeight()), juce::RectanglePlacement::centred, true);
}

void StudioEnvButton2::mouseEnter (const juce::MouseEvent& e)
{
    VontraPngToggleButton::mouseEnter (e);
    startTooltipTimer();
}

void StudioEnvButton2::mouseExit (const juce::MouseEvent& e)
{
    VontraPngToggleButton::mouseExit (e);
    stopTooltip();
}

void StudioEnvButton2::mouseDown (const juce::MouseEvent& e)
{
    VontraPngToggleButton::mouseDown (e);
    stopTooltip();
}
