/*
 * Implements the icon button for both button bases. The icon is looked up by name at construction.
 * It is painted as a tinted mask, inset by a tenth of the height. Entering starts the tooltip
 * timer; leaving or pressing stops it and hides the pop-up.
 */
#include "TooltipIconButton.h"

#include "ButtonStateColour.h"
#include "EmbeddedImages.h"

template <typename ButtonBase>
TooltipIconButton<ButtonBase>::TooltipIconButton (const juce::String& name)
    : ButtonBase (name), icon (getCachedImage (("icon_" + name).toStdString()))
{
    this->setName (name);
}

template <typename ButtonBase>
void TooltipIconButton<ButtonBase>::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto colour = ButtonStateColour::of (*this, *colours, showsPressed (down), highlighted);
    if (! icon.isValid())
        return;

    const auto h = this->getFloatHeight();
    // Example with a height of 30: a 3-pixel inset gives an area 24 high. jmax keeps the width at
    // zero or above when the button is narrower than 0.2 h.
    const juce::Rectangle<float> area (this->getFloatX() + 0.1f * h, this->getFloatY() + 0.1f * h,
                                       juce::jmax (0.0f, this->getFloatWidth() - 0.2f * h), juce::jmax (0.0f, h - 0.2f * h));
    // The icon is an alpha mask: it takes the state colour.
    g.setColour (colour);
    g.drawImage (icon, area, juce::RectanglePlacement::centred, true);
}

template <typename ButtonBase>
void TooltipIconButton<ButtonBase>::mouseEnter (const juce::MouseEvent& e)
{
    // The base handler runs first, so the button's own hover handling happens before the timer
    // starts.
    ButtonBase::mouseEnter (e);
    startTooltipTimer();
}

template <typename ButtonBase>
void TooltipIconButton<ButtonBase>::mouseExit (const juce::MouseEvent& e)
{
    ButtonBase::mouseExit (e);
    stopTooltip();
}

template <typename ButtonBase>
void TooltipIconButton<ButtonBase>::mouseDown (const juce::MouseEvent& e)
{
    ButtonBase::mouseDown (e);
    stopTooltip();
}

// Explicit instantiations for the two button kinds, matching the extern declarations in the
// header.
template class TooltipIconButton<FloatPrecisionTextButton>;
template class TooltipIconButton<FloatPrecisionToggleButton>;
