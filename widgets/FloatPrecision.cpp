/*
 * Turns a fractional rectangle into the integer bounds that enclose it and keeps the fractional
 * remainder, so the exact rectangle can be rebuilt from the component's position.
 */
#include "FloatPrecision.h"

#include <cmath>

void FloatPrecision::setFloatBounds (float x, float y, float width, float height)
{
    auto* component = dynamic_cast<juce::Component*> (this);
    // Without a Component base, nothing is recorded.
    if (component == nullptr)
        return;

    // Example: x 10.3 and width 20.5 give integer x 10 and width 21 (ceil 30.8 minus 10), floatX
    // 0.3 and centreX 10.55.
    const auto left = std::floor (x);
    const auto top = std::floor (y);
    const auto right = std::ceil (x + width);
    const auto bottom = std::ceil (y + height);

    floatX = juce::jlimit (-1.0f, 1.0f, x - left);
    floatY = juce::jlimit (-1.0f, 1.0f, y - top);
    floatWidth = width;
    floatHeight = height;
    centreX = floatX + 0.5f * width;
    centreY = floatY + 0.5f * height;

    component->setBounds ((int) left, (int) top, (int) (right - left), (int) (bottom - top));
    component->resized();
}

juce::Rectangle<float> FloatPrecision::getFloatBounds() const
{
    const auto* component = dynamic_cast<const juce::Component*> (this);
    const auto x = component != nullptr ? (float) component->getX() : 0.0f;
    const auto y = component != nullptr ? (float) component->getY() : 0.0f;
    return { x + floatX, y + floatY, floatWidth, floatHeight };
}
