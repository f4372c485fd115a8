/*
 * Builds a rotary slider that is dragged vertically and has no text box, and passes every mouse
 * event to the routing it shares with the other toolkit sliders.
 */
#include "FloatPrecisionRotarySlider.h"

FloatPrecisionRotarySlider::FloatPrecisionRotarySlider (const juce::String& name)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox)
{
    setName (name);
}

// Right-button presses and drags stop in the routing and never reach juce::Slider.
void FloatPrecisionRotarySlider::mouseDown (const juce::MouseEvent& e) { routeMouseDown (*this, e); }
void FloatPrecisionRotarySlider::mouseDrag (const juce::MouseEvent& e) { routeMouseDrag (*this, e); }
void FloatPrecisionRotarySlider::mouseUp (const juce::MouseEvent& e) { routeMouseUp (*this, e); }
void FloatPrecisionRotarySlider::mouseDoubleClick (const juce::MouseEvent& e) { routeDoubleClick (*this, e, ignoreDefaultDoubleClick); }
void FloatPrecisionRotarySlider::mouseEnter (const juce::MouseEvent& e) { routeMouseEnter (*this, e); }
void FloatPrecisionRotarySlider::mouseExit (const juce::MouseEvent& e) { routeMouseExit (*this, e); }
