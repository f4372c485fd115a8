/*
 * Draws the slider as one stroked path cached in trackPath: two line segments that stop at the
 * thumb's edge, and a hexagon at the thumb centre. The path is rebuilt on resize and on each value
 * change, so paint only chooses the colour and strokes it.
 */
#include "VontraDorvoFlatHorizontalSlider.h"

VontraDorvoFlatHorizontalSlider::VontraDorvoFlatHorizontalSlider (const juce::String& name)
    : FloatPrecisionHorizontalSlider (name)
{
    trackPath.preallocateSpace (40);
}

double VontraDorvoFlatHorizontalSlider::getThumbCentreX()
{
    const double h = getFloatHeight(), w = getFloatWidth();
    const auto margin = 0.1 * h;
    const auto thumb = (double) (0.65f * getFloatHeight());
    const auto radius = thumb / 2.0;
    const auto proportion = valueToProportionOfLength (getValue());
    // Example with h=20, w=200, x=0: margin 2, thumb 13, radius 6.5. Proportion 0.5 gives
    // 91.5+2+6.63 ≈ 100.1, and proportion 0 gives about 8.6.
    return (w - 2.0 * margin - thumb) * proportion + getFloatX() + margin + 1.02 * radius;
}

void VontraDorvoFlatHorizontalSlider::rebuildTrackPath()
{
    const auto x = getFloatX(), w = getFloatWidth(), h = getFloatHeight(), cy = getFloatCentreY();
    const auto margin = 0.1f * h;
    const auto radius = 0.65f * h / 2.0f;
    const auto thumbX = (float) getThumbCentreX();

    trackPath.clear();
    trackPath.startNewSubPath (x + margin, cy);
    trackPath.lineTo (thumbX - radius, cy);
    trackPath.startNewSubPath (thumbX + radius, cy);
    trackPath.lineTo (x + w - margin, cy);
    // A six-sided polygon, rotated by π/6, of the thumb's radius. It is stroked along with the
    // lines, not filled.
    trackPath.addPolygon ({ thumbX, cy }, 6, radius, juce::MathConstants<float>::pi / 6.0f);
}

void VontraDorvoFlatHorizontalSlider::resized()
{
    FloatPrecisionHorizontalSlider::resized();
    rebuildTrackPath();
}

void VontraDorvoFlatHorizontalSlider::valueChanged()
{
    rebuildTrackPath();
    repaint();
}

juce::Colour VontraDorvoFlatHorizontalSlider::getTrackColour() const
{
    if (! isEnabled())
        return colours->get (139);
    // Hovering or dragging switches to the highlight entry.
    return colours->get (isMouseOver() || isMouseButtonDown() ? 137 : 138);
}

void VontraDorvoFlatHorizontalSlider::paint (juce::Graphics& g)
{
    g.setColour (getTrackColour());
    g.strokePath (trackPath, juce::PathStrokeType (0.08f * getFloatHeight(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
