/*
 * Draws a rounded box and places its two labels (added hidden) across its full width, vertically
 * centred at labelHeightFactor of its height, with the font scaled to that height.
 */
#include "PopupValueLabel.h"

PopupValueLabel::PopupValueLabel()
    : textColour (colours->get (10)), font (fonts->get (22))
{
    addChildComponent (valueLabel);
    addChildComponent (editLabel);
    setInterceptsMouseClicks (false, false);
}

void PopupValueLabel::paint (juce::Graphics& g)
{
    g.setColour (colours->get (2));
    // Corner radius is 5% of the height.
    g.fillRoundedRectangle (getLocalFloatBounds(), 0.05f * getFloatHeight());
}

void PopupValueLabel::resized()
{
    const auto h = getFloatHeight();
    const auto labelHeight = labelHeightFactor * h;
    for (auto* label : { &valueLabel, &editLabel })
    {
        label->setFloatBounds (getFloatX(), getFloatY() + (h - labelHeight) / 2.0f, getFloatWidth(), labelHeight);
        label->setFont (font.withHeight (labelHeight));
    }
}
