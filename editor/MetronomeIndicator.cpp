/*
 * Draws the beat dot only while lit, in one of two blues.
 */
#include "MetronomeIndicator.h"

void MetronomeIndicator::paint (juce::Graphics& g)
{
    if (! lit)
        return;

    g.setColour (beatColour ? juce::Colours::skyblue : juce::Colours::darkblue);
    g.fillEllipse (getLocalFloatBounds());
}
