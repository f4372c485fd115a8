#pragma once

#include <juce_graphics/juce_graphics.h>

/** Converts rectangles measured in pixels on a panel's reference artwork into
    the section's float coordinates, on the section's own fractional origin. */
class ReferencePlacementManager
{
public:
    virtual ~ReferencePlacementManager() = default;

    juce::Rectangle<float> scaleReferenceByHeight (int x, int y, int width, int height) const;
    juce::Rectangle<float> scaleReferenceByWidth (int x, int y, int width, int height) const;

    int referenceHeight = 1;
    int referenceWidth = 1;

private:
    juce::Rectangle<float> scaleReference (double scale, int x, int y, int width, int height) const;
};
