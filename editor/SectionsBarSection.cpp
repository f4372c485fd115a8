#include "SectionsBarSection.h"

SectionsBarSection::SectionsBarSection (const juce::String& name, juce::AudioProcessorValueTreeState& tree)
    : FloatPrecisionComponent (name),
      sectionsBar ("Sections bar", tree)
{
    addAndMakeVisible (sectionsBar);
    // The buttons take the clicks; the line between them lets them through.
    setInterceptsMouseClicks (false, true);
}

juce::Point<float> SectionsBarSection::parentSize() const
{
    if (auto* parent = getParentComponent())
        return parent->getLocalBounds().getBottomRight().toFloat();
    return getLocalBounds().getBottomRight().toFloat();
}

void SectionsBarSection::resized()
{
    const auto parent = parentSize();
    sectionsBar.setStrokeThickness (juce::jmax (1.0f, 0.0015f * parent.y));

    const auto width = 0.1675f * parent.x;
    const auto height = 0.064f * parent.y;
    const auto centre = getFloatCentre();
    sectionsBar.setFloatBounds (centre.x - 0.5f * width, centre.y - 0.5f * height, width, height);
}

void SectionsBarSection::paint (juce::Graphics& g)
{
    const auto parent = parentSize();
    const auto centre = getFloatCentre();
    const auto reach = 0.105f * parent.x;
    const auto dot = juce::jmax (1.0f, 0.0085f * parent.y);

    g.setColour ((*colours)[134]);
    g.fillEllipse (centre.x - reach - 0.5f * dot, centre.y - 0.5f * dot, dot, dot);
    g.fillEllipse (centre.x + reach - 0.5f * dot, centre.y - 0.5f * dot, dot, dot);
    g.drawLine (centre.x - reach, centre.y, centre.x + reach, centre.y, juce::jmax (1.0f, 0.0015f * parent.y));
}
