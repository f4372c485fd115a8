#include "MetronomeBPMSlider.h"

MetronomeBPMSlider::MetronomeBPMSlider (const juce::String& name) : FloatPrecisionRotarySlider (name)
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (60.0, 240.0, 1.0);
    setValue (120.0, juce::sendNotificationAsync);
}
