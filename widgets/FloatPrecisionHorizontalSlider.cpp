/*
 * Builds a linear horizontal slider with no text box and hands every mouse event to the
 * MouseEventsManager routing, which drops right-button presses and drags and runs the MIDI and
 * pop-up callbacks.
 */
#include "FloatPrecisionHorizontalSlider.h"

FloatPrecisionHorizontalSlider::FloatPrecisionHorizontalSlider (const juce::String& name)
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setName (name);
}

void FloatPrecisionHorizontalSlider::mouseDown (const juce::MouseEvent& e) { routeMouseDown (*this, e); }
void FloatPrecisionHorizontalSlider::mouseDrag (const juce::MouseEvent& e) { routeMouseDrag (*this, e); }
void FloatPrecisionHorizontalSlider::mouseUp (const juce::MouseEvent& e) { routeMouseUp (*this, e); }
// Slider's own double-click is skipped while ignoreDefaultDoubleClick is set, but the callbacks
// still run.
void FloatPrecisionHorizontalSlider::mouseDoubleClick (const juce::MouseEvent& e) { routeDoubleClick (*this, e, ignoreDefaultDoubleClick); }
void FloatPrecisionHorizontalSlider::mouseEnter (const juce::MouseEvent& e) { routeMouseEnter (*this, e); }
void FloatPrecisionHorizontalSlider::mouseExit (const juce::MouseEvent& e) { routeMouseExit (*this, e); }
