/*
 * Draws a dialog button as a panel with its bottom-right corner cut off and the stored caption
 * centred on it. resized rebuilds the outline from the current size; paintButton fills that
 * outline with getFillColour and then draws the caption. The fill comes either from palette greys
 * chosen by state or from a custom colour set by setCustomColour.
 */
#include "VontraDorvoPopupWindowButton.h"

VontraDorvoPopupWindowButton::VontraDorvoPopupWindowButton (const juce::String& name, const juce::String& shownText)
    : FloatPrecisionTextButton (name), text (shownText)
{
    setButtonText (shownText);
}

void VontraDorvoPopupWindowButton::resized()
{
    juce::Button::resized();

    const auto area = getLocalFloatBounds();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The corner cut is a quarter of the height: a 40 px high button loses a 10 x 10 triangle.
    const auto cut = h / 4.0f;

    outline.clear();
    outline.startNewSubPath (x, y);
    outline.lineTo (x + w, y);
    outline.lineTo (x + w, y + h - cut);
    outline.lineTo (x + w - cut, y + h);
    outline.lineTo (x, y + h);
    outline.closeSubPath();
}

void VontraDorvoPopupWindowButton::setCustomColour (juce::Colour colour)
{
    hasCustomColour = true;
    customColour = colour;
    repaint();
}

juce::Colour VontraDorvoPopupWindowButton::getFillColour (bool mouseOver, bool down) const
{
    if (hasCustomColour)
    {
        // A custom colour is dimmed or brightened by state (disabled 0.3, pressed 1.2, hovered
        // 0.9, idle 0.8) and always drawn at 70% opacity.
        const auto brightness = ! isEnabled() ? 0.3f : down ? 1.2f : mouseOver ? 0.9f : 0.8f;
        return customColour.withMultipliedBrightness (brightness).withAlpha (0.7f);
    }

    return colours->get (! isEnabled() ? 147 : down ? 144 : mouseOver ? 145 : 146);
}

void VontraDorvoPopupWindowButton::paintButton (juce::Graphics& g, bool mouseOver, bool down)
{
    g.setColour (getFillColour (mouseOver, down));
    g.fillPath (outline);

    // The caption is 43% of the button's height, in a separate palette colour when the button is
    // disabled.
    g.setColour (colours->get (isEnabled() ? 9 : 12));
    g.setFont (fonts->get (25).withHeight (0.43f * getFloatHeight()));
    g.drawText (text, getLocalFloatBounds(), juce::Justification::centred, true);
}
