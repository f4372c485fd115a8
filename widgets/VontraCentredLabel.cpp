/*
 * Labels centre-justified text and places itself centred on a point, with the font sized to its
 * height.
 */
#include "VontraCentredLabel.h"

VontraCentredLabel::VontraCentredLabel (const juce::String& name, const juce::String& text)
    : VontraLabel (name, text, juce::Justification::centred)
{
}

VontraCentredLabel::VontraCentredLabel (const juce::String& text)
    : VontraCentredLabel (text.toLowerCase() + "_label", text)
{
}

void VontraCentredLabel::placeCentred (float centreXInParent, float centreYInParent, float width, float height, const juce::Font& labelFont)
{
    // Example: centre (100,50) with size 40x20 gives bounds (80,40,40,20).
    setFloatBounds (centreXInParent - width / 2.0f, centreYInParent - height / 2.0f, width, height);
    setFont (labelFont.withHeight (getFloatHeight()));
}
