/*
 * Gives every slider style one constructor and the shared mouse routing: the caller chooses the
 * style, and the text box is always off.
 */
#include "FloatPrecisionSlider.h"

FloatPrecisionSlider::FloatPrecisionSlider (const juce::String& name, juce::Slider::SliderStyle style)
    : juce::Slider (style, juce::Slider::NoTextBox)
{
    setName (name);
}

// The routing calls juce::Slider's handler by its qualified name, so control never loops back into
// these overrides.
void FloatPrecisionSlider::mouseDown (const juce::MouseEvent& e) { routeMouseDown (*this, e); }
void FloatPrecisionSlider::mouseDrag (const juce::MouseEvent& e) { routeMouseDrag (*this, e); }
void FloatPrecisionSlider::mouseUp (const juce::MouseEvent& e) { routeMouseUp (*this, e); }
void FloatPrecisionSlider::mouseDoubleClick (const juce::MouseEvent& e) { routeDoubleClick (*this, e, ignoreDefaultDoubleClick); }
void FloatPrecisionSlider::mouseEnter (const juce::MouseEvent& e) { routeMouseEnter (*this, e); }
void FloatPrecisionSlider::mouseExit (const juce::MouseEvent& e) { routeMouseExit (*this, e); }
