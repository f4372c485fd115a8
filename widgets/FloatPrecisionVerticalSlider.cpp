/*
 * Builds a linear vertical slider with no text box and passes every mouse event to the
 * MouseEventsManager routing, where right presses and drags are dropped and both callback sets
 * run.
 */
#include "FloatPrecisionVerticalSlider.h"

FloatPrecisionVerticalSlider::FloatPrecisionVerticalSlider (const juce::String& name)
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox)
{
    setName (name);
}

void FloatPrecisionVerticalSlider::mouseDown (const juce::MouseEvent& e) { routeMouseDown (*this, e); }
void FloatPrecisionVerticalSlider::mouseDrag (const juce::MouseEvent& e) { routeMouseDrag (*this, e); }
void FloatPrecisionVerticalSlider::mouseUp (const juce::MouseEvent& e) { routeMouseUp (*this, e); }
// The base double-click is skipped while ignoreDefaultDoubleClick is set, and the callbacks run
// either way.
void FloatPrecisionVerticalSlider::mouseDoubleClick (const juce::MouseEvent& e) { routeDoubleClick (*this, e, ignoreDefaultDoubleClick); }
void FloatPrecisionVerticalSlider::mouseEnter (const juce::MouseEvent& e) { routeMouseEnter (*this, e); }
void FloatPrecisionVerticalSlider::mouseExit (const juce::MouseEvent& e) { routeMouseExit (*this, e); }
