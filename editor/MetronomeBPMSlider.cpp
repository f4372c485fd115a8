/*
 * Sets up the metronome tempo control as a whole-number rotary drag with no text box, and paints
 * only its value as text.
 */
#include "MetronomeBPMSlider.h"

#include "SliderStateColour.h"

MetronomeBPMSlider::MetronomeBPMSlider (const juce::String& name) : TooltipSlider (name)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (minimumBpm, maximumBpm, 1.0);
    setValue (defaultBpm, juce::sendNotificationAsync);
}

void MetronomeBPMSlider::paint (juce::Graphics& g)
{
    g.setColour (SliderStateColour::of (*this, *colours));
    g.setFont (fonts->get (25).withHeight (0.55f * getFloatHeight()));
    // The value is cast to int; with a step of 1 the range holds only whole numbers, so 120 shows
    // as 120.
    g.drawText (juce::String ((int) getValue()), getLocalFloatBounds(), juce::Justification::centred, false);
}
