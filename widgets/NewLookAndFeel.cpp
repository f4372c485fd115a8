/*
 * Draws the resizer corner as a single grey stroke with rounded ends, whatever the hover and drag
 * state.
 */
#include "NewLookAndFeel.h"

juce::Path NewLookAndFeel::makeCornerResizerPath (float w, float h)
{
    // With h at 20, t is 2.4 and e is 15: the line runs down x = w - 5 from y 1.2 to 8, curves to
    // (w - 12, 15) and ends at (1.2, 15).
    const auto t = 0.12f * h;
    const auto e = 0.75f * h;

    juce::Path path;
    path.startNewSubPath (w - 0.25f * h, t / 2.0f);
    path.lineTo (w - 0.25f * h, e - 0.35f * h);
    path.quadraticTo (w - 0.25f * h, e, w - 0.6f * h, e);
    path.lineTo (t / 2.0f, e);
    return path;
}

void NewLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    g.setColour (juce::Colour (128, 128, 128));
    g.strokePath (makeCornerResizerPath ((float) w, (float) h),
                  juce::PathStrokeType (0.12f * (float) h, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
