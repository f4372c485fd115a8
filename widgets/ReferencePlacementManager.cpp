/*
 * Scales reference-art rectangles by the ratio of the section's float height or width to the
 * reference height or width, then shifts them to the section's float origin. When the object is
 * not also a FloatPrecision, the origin is zero and the scale is zero. Example: reference height
 * 400 and section height 200 at y 10 turn y 40, height 20 into y 30, height 10.
 */
#include "ReferencePlacementManager.h"

#include "FloatPrecision.h"

juce::Rectangle<float> ReferencePlacementManager::scaleReference (double scale, int x, int y, int width, int height) const
{
    const auto* floatBounds = dynamic_cast<const FloatPrecision*> (this);
    const auto offsetX = floatBounds != nullptr ? (double) floatBounds->getFloatX() : 0.0;
    const auto offsetY = floatBounds != nullptr ? (double) floatBounds->getFloatY() : 0.0;
    return { (float) (x * scale + offsetX), (float) (y * scale + offsetY), (float) (width * scale), (float) (height * scale) };
}

juce::Rectangle<float> ReferencePlacementManager::scaleReferenceByHeight (int x, int y, int width, int height) const
{
    const auto* floatBounds = dynamic_cast<const FloatPrecision*> (this);
    const auto sectionHeight = floatBounds != nullptr ? (double) floatBounds->getFloatHeight() : 0.0;
    // referenceHeight defaults to 1, so it must be set to the artwork's height before scaling.
    return scaleReference (sectionHeight / (double) referenceHeight, x, y, width, height);
}

juce::Rectangle<float> ReferencePlacementManager::scaleReferenceByWidth (int x, int y, int width, int height) const
{
    const auto* floatBounds = dynamic_cast<const FloatPrecision*> (this);
    const auto sectionWidth = floatBounds != nullptr ? (double) floatBounds->getFloatWidth() : 0.0;
    return scaleReference (sectionWidth / (double) referenceWidth, x, y, width, height);
}
