#include "RecordingIndicator.h"

void RecordingIndicator::paint (juce::Graphics& g)
{
    g.setColour (lit ? juce::Colours::red : juce::Colours::darkred);
    g.fillEllipse (getLocalFloatBounds());
}

void RecordingIndicator::timerCallback()
{
    lit = ! lit;
    repaint();
}
