/*
 * Gives the metronome level slider its dB range in 0.1 dB steps, starting at 0 dB, and strokes its
 * track in the state colour.
 */
#include "MetronomeGainSlider.h"

#include "SliderStateColour.h"

MetronomeGainSlider::MetronomeGainSlider (const juce::String& name) : TooltipSlider (name)
{
    setRange (-24.0, 12.0, 0.1);
    setValue (0.0, juce::sendNotificationAsync);
}

void MetronomeGainSlider::paint (juce::Graphics& g)
{
    g.setColour (SliderStateColour::of (*this, *colours));
    // The stroke width follows the height: at 40 px high the track is 3.6 px thick.
    g.strokePath (trackPath, juce::PathStrokeType (0.09f * getFloatHeight(), juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
}
