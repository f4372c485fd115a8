#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps, beside a component's integer bounds, the exact fractional rectangle
    its layout asked for, so that painting and child placement stay sub-pixel
    accurate at every editor size.

    The rectangle is held in the component's own coordinates: its origin is the
    fractional part of the requested position. */
class FloatPrecision
{
public:
    virtual ~FloatPrecision() = default;

    /** Places the component (parent coordinates) and records the exact rectangle.
        Always re-runs the component's resized(), even when the integer bounds
        did not move, so children follow a sub-pixel change. */
    void setFloatBounds (float x, float y, float width, float height);
    void setFloatBounds (juce::Rectangle<float> bounds) { setFloatBounds (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight()); }

    /** The exact rectangle in the parent's coordinates (current integer position plus the offsets). */
    juce::Rectangle<float> getFloatBounds() const;

    /** The exact rectangle in the component's own coordinates. */
    juce::Rectangle<float> getLocalFloatBounds() const noexcept { return { floatX, floatY, floatWidth, floatHeight }; }
    juce::Point<float> getFloatCentre() const noexcept { return { centreX, centreY }; }

    float getFloatX() const noexcept { return floatX; }
    float getFloatY() const noexcept { return floatY; }
    float getFloatWidth() const noexcept { return floatWidth; }
    float getFloatHeight() const noexcept { return floatHeight; }
    float getFloatCentreX() const noexcept { return centreX; }
    float getFloatCentreY() const noexcept { return centreY; }

protected:
    float floatX = 0.0f, floatY = 0.0f, floatWidth = 0.0f, floatHeight = 0.0f;
    float centreX = 0.0f, centreY = 0.0f;
};
