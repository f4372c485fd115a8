/*
 * Draws the stomp knob from three shared images. The bottom and the marker are drawn with one
 * transform built from the value, and the unrotated cap is drawn between them. setSharedImages
 * also takes the knob's size from the bottom image.
 */
#include "KestrovanKnob.h"

#include "RepaintOnMessageThread.h"

void KestrovanKnob::setSharedImages (juce::Image* bottom, juce::Image* cap, juce::Image* marker)
{
    bottomImage = bottom;
    capImage = cap;
    markerImage = marker;
    // Without a bottom image, the width and height keep their earlier values.
    if (bottomImage != nullptr)
    {
        width = bottomImage->getWidth();
        height = bottomImage->getHeight();
    }
    valueChanged();
    // The knob keeps its pixels: new layers must paint afresh.
    repaintOnMessageThread (*this);
}

float KestrovanKnob::getRotationAngle() const
{
    const auto range = getMaximum() - getMinimum();
    // A zero or reversed range gives 0 and avoids dividing by zero. Example: for a range of 0 to
    // 10, a value of 5 gives 0.5 and an angle of 0, and a value of 10 gives +2.67 rad.
    const auto proportion = range > 0.0 ? (getValue() - getMinimum()) / range : 0.0;
    return (float) (proportion * (2.0 * halfSweepRadians) - halfSweepRadians);
}

void KestrovanKnob::paint (juce::Graphics& g)
{
    if (bottomImage == nullptr || capImage == nullptr || markerImage == nullptr)
        return;

    const auto area = getLocalFloatBounds();
    const auto centre = area.getCentre();
    // The image is first fitted, centred, into the bounds and then turned about the bounds'
    // centre, so both turning layers share one pivot.
    const auto turned = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                            .getTransformToFit (bottomImage->getBounds().toFloat(), area)
                            .rotated (getRotationAngle(), centre.x, centre.y);

    g.drawImageTransformed (*bottomImage, turned);
    g.drawImage (*capImage, area, juce::RectanglePlacement::centred);
    g.drawImageTransformed (*markerImage, turned);

    if (! isEnabled())
        paintDisabled (g);
}
