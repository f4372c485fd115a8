#include "SectionsBarSection.h"

SectionsBarSection::SectionsBarSection (const juce::String& name, juce::AudioProcessorValueTreeState& tree)
    : FloatPrecisionComponent (name), sectionsBar ("Sections bar", tree)
{
    addAndMakeVisible (sectionsBar);
    setInterceptsMouseClicks (false, true);
}

void SectionsBarSection::resized()
{
    sectionsBar.setFloatBounds (getLocalFloatBounds());
}
