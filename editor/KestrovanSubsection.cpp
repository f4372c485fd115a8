/*
 * Builds the stomp panel from its artwork. Controls are bound to parameters, placed by rectangles
 * in artwork pixels with referenceHeight as the scale, and drawn from images decoded on worker
 * threads. The LEDs mirror the switches: the main LED follows the power switch, and the boost LED
 * needs both switches on. loadImages starts two tasks, one for the background and one for the
 * controls, and they run side by side.
 */
#include "KestrovanSubsection.h"

#include "EmbeddedImages.h"
#include "PluginParameters.h"

namespace
{
    // Rectangles in pixels of the panel's artwork.
    const juce::Rectangle<int> footswitchArea { 444, 1188, 349, 380 };
    const juce::Rectangle<int> boostSwitchArea { 778, 1330, 89, 89 };
    const juce::Rectangle<int> ledArea { 582, 126, 92, 92 };
    const juce::Rectangle<int> boostLedArea { 880, 1410, 92, 92 };
    // In the same order as the knobs array (low, mid, high, volume, gain); placeComponents pairs
    // the two by index.
    const std::array<juce::Point<int>, 5> knobPositions { { { 138, 206 }, { 474, 206 }, { 805, 206 },
                                                                { 120, 573 }, { 816, 573 } } };
    // Scaled by the panel height: a panel 600 px high gives each pop-up a yOffset of -57 px.
    constexpr float popupOffsetOfHeight = -0.095f;
}

KestrovanSubsection::KestrovanSubsection (juce::AudioProcessorValueTreeState& tree)
    : EditorSection (tree, true),
      powerButton ("Kestrovan power button", ParameterIds::stompOn, true),
      boostButton ("Kestrovan boost button", ParameterIds::kestrovanBoost),
      low ("Kestrovan low", ParameterIds::kestrovanLow),
      mid ("Kestrovan mid", ParameterIds::kestrovanMid),
      high ("Kestrovan high", ParameterIds::kestrovanHigh),
      volume ("Kestrovan volume", ParameterIds::kestrovanVolume),
      gain ("Kestrovan gain", ParameterIds::kestrovanGain)
{
    // The boost switch's artwork is the raised cap: it shows while the boost is off.
    boostButton.button.momentary = false;
    boostButton.button.inverted = true;

    initialiseSection();
    // fromArtwork and placeKnob scale artwork pixels against this height.
    referenceHeight = artworkHeight;
}

void KestrovanSubsection::connectComponents()
{
    connectSwitch (powerButton);
    connectSwitch (boostButton);
    addAndMakeVisible (led);
    addAndMakeVisible (boostLed);
    for (auto* knob : knobs)
        connectKnob (*knob);
}

void KestrovanSubsection::placeComponents()
{
    powerButton.button.setFloatBounds (fromArtwork (footswitchArea));
    boostButton.button.setFloatBounds (fromArtwork (boostSwitchArea));
    for (size_t i = 0; i < knobs.size(); ++i)
        placeKnob (*knobs[i], knobPositions[i], popupOffsetOfHeight);
    led.setFloatBounds (fromArtwork (ledArea));
    boostLed.setFloatBounds (fromArtwork (boostLedArea));
}

void KestrovanSubsection::setLambdas()
{
    powerButton.button.onClick = [this] { updateIndicators(); };
    boostButton.button.onClick = [this] { updateIndicators(); };
}

void KestrovanSubsection::updateIndicators()
{
    const bool stompOn = powerButton.button.getToggleState();
    led.lit = stompOn;
    // The boost LED lights only while the stomp is also on, so turning the stomp off darkens both
    // LEDs.
    boostLed.lit = stompOn && boostButton.button.getToggleState();
    led.repaint();
    boostLed.repaint();
}

void KestrovanSubsection::loadImages (bool wait)
{
    // The two tasks touch separate members: one writes the background state, the other the control
    // images.
    startImageTask ([this] { loadBackgroundImage(); });
    startImageTask ([this] { loadControlImages(); });
    // The base call does the waiting when asked, and only after both tasks have started.
    EditorSection::loadImages (wait);
}

void KestrovanSubsection::loadBackgroundImage()
{
    loadBackgroundArtwork ("kestrovan_bg");
}

void KestrovanSubsection::loadControlImages()
{
    switchImage = getCachedImage ("kestrovan_switch");
    boostSwitchImage = getCachedImage ("kestrovan_boost_switch");
    diodeImage = getCachedImage ("kestrovan_diode");
    knobBottomImage = getCachedImage ("kestrovan_knob_bottom");
    knobCapImage = getCachedImage ("kestrovan_knob_cap");
    knobMarkerImage = getCachedImage ("kestrovan_knob_marker");

    // The controls keep pointers to these member images, so the members must outlive them. One
    // diode image serves both LEDs.
    powerButton.button.setSharedImage (&switchImage);
    boostButton.button.setSharedImage (&boostSwitchImage);
    led.setSharedImage (&diodeImage);
    boostLed.setSharedImage (&diodeImage);
    for (auto* knob : knobs)
        knob->knob.setSharedImages (&knobBottomImage, &knobCapImage, &knobMarkerImage);
}

void KestrovanSubsection::paint (juce::Graphics& g)
{
    // Overrides the base paint, so the artwork is drawn centred with its proportions kept instead
    // of stretched.
    drawBackgroundArtwork (g, juce::RectanglePlacement::centred);
}
