/*
 * Draws the toggle's cached icon, named "icon_" plus the button name, tinted as pressed while it
 * is on and enabled. Otherwise it behaves like the plain icon button, including the tooltip
 * countdown on enter, exit and press.
 */
#include "VontraDorvoTopToggleIconButton.h"

#include "ButtonStateColour.h"
#include "EmbeddedImages.h"

VontraDorvoTopToggleIconButton::VontraDorvoTopToggleIconButton (const juce::String& name)
    : FloatPrecisionToggleButton (name), icon (getCachedImage (("icon_" + name).toStdString()))
{
    setName (name);
}

void VontraDorvoTopToggleIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The colour is looked up as pressed whenever the button is down, or is enabled and toggled
    // on, so an enabled toggle stays lit after release; a disabled toggle gets its ordinary state
    // lookup.
    auto colour = ButtonStateColour::of (*this, *colours, down || (isEnabled() && getToggleState()), highlighted);
    if (! icon.isValid())
        return;

    const auto h = getFloatHeight();
    // The inset is 10 % of the height per side, and width and height never drop below zero on
    // narrow buttons.
    const juce::Rectangle<float> area (getFloatX() + 0.1f * h, getFloatY() + 0.1f * h,
                                       juce::jmax (0.0f, getFloatWidth() - 0.2f * h), juce::jmax (0.0f, h - 0.2f * h));
    // The icon is an alpha mask: it takes the state colour.
    g.setColour (colour);
    g.drawImage (icon, area, juce::RectanglePlacement::centred, true);
}

void VontraDorvoTopToggleIconButton::mouseEnter (const juce::MouseEvent& e)
{
    FloatPrecisionToggleButton::mouseEnter (e);
    startTooltipTimer();
}

void VontraDorvoTopToggleIconButton::mouseExit (const juce::MouseEvent& e)
{
    FloatPrecisionToggleButton::mouseExit (e);
    stopTooltip();
}

void VontraDorvoTopToggleIconButton::mouseDown (const juce::MouseEvent& e)
{
    FloatPrecisionToggleButton::mouseDown (e);
    stopTooltip();
}
