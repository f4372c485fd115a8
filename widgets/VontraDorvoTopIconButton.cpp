/*
 * Loads the icon named "icon_" plus the button name from the image cache and paints it as a mask
 * tinted in the state colour. Entering the button starts the tooltip countdown, and leaving or
 * pressing it stops the tooltip.
 */
#include "VontraDorvoTopIconButton.h"

#include "ButtonStateColour.h"
#include "EmbeddedImages.h"

VontraDorvoTopIconButton::VontraDorvoTopIconButton (const juce::String& name)
    : FloatPrecisionTextButton (name), icon (getCachedImage (("icon_" + name).toStdString()))
{
    setName (name);
}

void VontraDorvoTopIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto colour = ButtonStateColour::of (*this, *colours, down, highlighted);
    // A missing image leaves the button blank instead of drawing anything.
    if (! icon.isValid())
        return;

    const auto h = getFloatHeight();
    // The icon area is inset by 10 % of the height on each side, and its size is clamped at zero.
    // At 30×20 the icon gets 26×16 from (x+2, y+2).
    const juce::Rectangle<float> area (getFloatX() + 0.1f * h, getFloatY() + 0.1f * h,
                                       juce::jmax (0.0f, getFloatWidth() - 0.2f * h), juce::jmax (0.0f, h - 0.2f * h));
    // The icon is an alpha mask: it takes the state colour.
    g.setColour (colour);
    // With the last argument true, the image's alpha is filled with the current colour; centred
    // placement keeps the aspect ratio inside the area.
    g.drawImage (icon, area, juce::RectanglePlacement::centred, true);
}

void VontraDorvoTopIconButton::mouseEnter (const juce::MouseEvent& e)
{
    FloatPrecisionTextButton::mouseEnter (e);
    startTooltipTimer();
}

void VontraDorvoTopIconButton::mouseExit (const juce::MouseEvent& e)
{
    FloatPrecisionTextButton::mouseExit (e);
    stopTooltip();
}

void VontraDorvoTopIconButton::mouseDown (const juce::MouseEvent& e)
{
    FloatPrecisionTextButton::mouseDown (e);
    stopTooltip();
}
