#include "VontraFineTuneSlider.h"

#include <charconv>

VontraFineTuneSlider::VontraFineTuneSlider (const juce::String& name) : FloatPrecisionVerticalSlider (name)
{
}

juce::String VontraFineTuneSlider::valueText (double value)
{
    // to_chars writes the shortest form that reads back exactly, and never a
    // decimal comma whatever locale the host has set.
    char text[32] {};
    const auto result = std::to_chars (text, text + sizeof (text) - 1, value);
    return juce::String (text, (size_t) (result.ptr - text)) + " Hz";
}

void VontraFineTuneSlider::paint (juce::Graphics& g)
{
    const auto h = getFloatHeight();
    const auto lineThickness = 0.05f * h;
    const auto box = getLocalFloatBounds().reduced (0.5f * lineThickness);
    const auto accent = colours->get (97);

    const auto pressed = isMouseButtonDown();
    if (pressed || isMouseOverOrDragging())
    {
        g.setColour (juce::Colour (0xFF808080).withAlpha (pressed ? 0.3f : 0.2f));
        g.fillRect (box);
    }
    g.setColour (accent);
    g.drawRect (box, lineThickness);

    g.setFont (fonts->get (15).withHeight (0.5f * h));
    g.drawText (valueText (getValue()), getLocalFloatBounds(), juce::Justification::centred, true);
}
