/*
 * Lays out the editor's top strip: an input and an output meter, a small indicator above the outer
 * end of each, and a caption under each. The logo painted between them is decoded once in the
 * constructor. placeComponents positions everything from the section's bounds. paint draws the
 * logo through logoLayer with a lambda, limited to the rectangle where the logo lands.
 */
#include "VontraDorvoTopSection.h"

#include "EmbeddedImages.h"

VontraDorvoTopSection::VontraDorvoTopSection (juce::AudioProcessorValueTreeState& tree)
    : VontraEditorSection (tree), logo (getCachedImage ("vontra_logo_white"))
{
    initialiseSection();
    setInterceptsMouseClicks (false, true);
}

void VontraDorvoTopSection::connectComponents()
{
    for (auto* label : { &inputLabel, &outputLabel })
    {
        addAndMakeVisible (*label);
        label->setColour (juce::Label::textColourId, colours->get (150));
    }

    addAndMakeVisible (inputIndicator);
    addAndMakeVisible (outputIndicator);
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
}

void VontraDorvoTopSection::placeComponents()
{
    const auto x = getFloatX(), y = getFloatY(), w = getFloatWidth(), h = getFloatHeight();

    // The meters are each 18% of the width wide, starting at 23% and 59%, so the output meter ends
    // at 77%, which is outputRight.
    const auto meterWidth = 0.18f * w, meterHeight = 0.1f * h, meterTop = y + 0.45f * h;
    inputMeter.setFloatBounds (x + 0.23f * w, meterTop, meterWidth, meterHeight);
    outputMeter.setFloatBounds (x + 0.59f * w, meterTop, meterWidth, meterHeight);
    const auto outputRight = x + 0.77f * w;

    // Each indicator is a fifth of a meter's width, inset from the meter's outer end: the input
    // one from its left and the output one from its right.
    const auto indicatorWidth = 0.2f * meterWidth, indicatorHeight = 0.07f * h, indicatorTop = y + 0.38f * h;
    const auto indicatorInset = 0.065f * meterWidth;
    inputIndicator.setFloatBounds (x + 0.23f * w + indicatorInset, indicatorTop, indicatorWidth, indicatorHeight);
    outputIndicator.setFloatBounds (outputRight - indicatorInset - indicatorWidth, indicatorTop, indicatorWidth, indicatorHeight);

    const auto labelHeight = 0.09f * h, labelWidth = 0.9f * h, labelTop = y + 0.595f * h;
    inputLabel.setFloatBounds (x + 0.23f * w, labelTop, labelWidth, labelHeight);
    outputLabel.setFloatBounds (outputRight - labelWidth, labelTop, labelWidth, labelHeight);
    for (auto* label : { &inputLabel, &outputLabel })
        label->setFont (fonts->get (25).withHeight (labelHeight));
}

void VontraDorvoTopSection::paint (juce::Graphics& g)
{
    // Without a decoded logo there is nothing to draw.
    if (! logo.isValid())
        return;

    const auto x = getFloatX(), y = getFloatY(), w = getFloatWidth(), h = getFloatHeight();
    const juce::Rectangle<float> area (x + 0.405f * w, y + 0.352f * h, 0.19f * w, 0.28f * h);
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::centred);
    // Kept only where the logo lands, so that the meters beside it never repaint any of it.
    const auto shown = placement.appliedTo (logo.getBounds().toFloat(), area).getSmallestIntegerContainer();
    logoLayer.draw (g, shown, { logo, area, placement.getFlags() },
                    [&] (juce::Graphics& layer) { layer.drawImage (logo, area, placement); });
}
