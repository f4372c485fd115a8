#include "PowerampSubsection.h"

#include "EmbeddedImages.h"
#include "PluginParameters.h"

namespace
{
    // Rectangles in pixels of the panel's artwork.
    const juce::Rectangle<int> powerSwitchArea { 231, 679, 182, 182 };
    const juce::Rectangle<int> ledArea { 1354, 788, 74, 74 };
    const std::array<juce::Point<int>, 2> knobPositions { { { 472, 606 }, { 884, 606 } } };
    constexpr float popupOffsetOfHeight = -0.16f;
}

PowerampSubsection::PowerampSubsection (juce::AudioProcessorValueTreeState& tree)
    : EditorSection (tree, true),
      powerButton ("Poweramp power button", ParameterIds::powerAmpOn, false),
      volume ("Poweramp volume", ParameterIds::powerAmpResonance),
      anger ("Poweramp anger", ParameterIds::powerAmpPresence)
{
    initialiseSection();
    referenceHeight = artworkHeight;
}

void PowerampSubsection::connectComponents()
{
    connectSwitch (powerButton);
    for (auto* knob : knobs)
        connectKnob (*knob);
    addAndMakeVisible (led);
}

void PowerampSubsection::placeComponents()
{
    powerButton.button.setFloatBounds (fromArtwork (powerSwitchArea));
    for (size_t i = 0; i < knobs.size(); ++i)
        placeKnob (*knobs[i], knobPositions[i], popupOffsetOfHeight);
    led.setFloatBounds (fromArtwork (ledArea));
}

void PowerampSubsection::setLambdas()
{
    powerButton.button.onClick = [this] { updateIndicators(); };
}

void PowerampSubsection::updateIndicators()
{
    led.lit = powerButton.button.getToggleState();
    led.repaint();
}

void PowerampSubsection::loadImages (bool wait)
{
    startImageTask ([this] { loadBackgroundImage(); });
    startImageTask ([this] { loadControlImages(); });
    EditorSection::loadImages (wait);
}

void PowerampSubsection::loadBackgroundImage()
{
    backgroundImage = getCachedImage ("kestrovan_power_amp_bg");
}

void PowerampSubsection::loadControlImages()
{
    bigSwitchImage = getCachedImage ("kestrovan_power_amp_big_switch");
    diodeImage = getCachedImage ("kestrovan_power_amp_diode");
    knobImage = getCachedImage ("kestrovan_power_amp_knob");

    powerButton.button.setSharedImage (&bigSwitchImage);
    led.setSharedImage (&diodeImage);
    for (auto* knob : knobs)
    {
        knob->knob.width = knobImage.getWidth();
        knob->knob.height = filmstripFrameHeight;
        knob->knob.setSharedImage (&knobImage);     // cuts the current frame
    }
}

void PowerampSubsection::paint (juce::Graphics& g)
{
    drawBackgroundArtwork (g, juce::RectanglePlacement::centred);
}
