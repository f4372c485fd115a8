/*
 * Builds the power-amp panel. connectComponents adds the switch, the two knobs and the LED;
 * placeComponents maps pixel rectangles of the artwork onto the panel; loadImages queues decoding
 * of the background and of the control images. The LED follows the power switch through
 * updateIndicators, which runs on each click. Knob frames are cut only once the filmstrip size is
 * known, and cut again only when the shown size changes.
 */
#include "PowerampSubsection.h"

#include "EmbeddedImages.h"
#include "PluginParameters.h"

namespace
{
    // Rectangles in pixels of the panel's artwork.
    const juce::Rectangle<int> powerSwitchArea { 231, 679, 182, 182 };
    const juce::Rectangle<int> ledArea { 1354, 788, 74, 74 };
    // These are indexed like knobs: volume first, then anger.
    const std::array<juce::Point<int>, 2> knobPositions { { { 472, 606 }, { 884, 606 } } };
    constexpr float popupOffsetOfHeight = -0.16f;
    // The same name reads the artwork's size and keys the shared frame cache.
    const std::string filmstripName = "kestrovan_power_amp_knob";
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
    // The LED has no parameter; it follows the switch through updateIndicators.
    addAndMakeVisible (led);
}

void PowerampSubsection::placeComponents()
{
    powerButton.button.setFloatBounds (fromArtwork (powerSwitchArea));
    for (size_t i = 0; i < knobs.size(); ++i)
        placeKnob (*knobs[i], knobPositions[i], popupOffsetOfHeight);
    led.setFloatBounds (fromArtwork (ledArea));
    // Placement can change the knobs' shown size, so frames are checked here. Before the images
    // load this returns early.
    updateKnobFrames();
}

void PowerampSubsection::setLambdas()
{
    // Each click reads the switch state again, so the LED follows it at once.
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
    // Both decoding tasks are queued before the base call, which is passed wait.
    EditorSection::loadImages (wait);
}

void PowerampSubsection::loadBackgroundImage()
{
    loadBackgroundArtwork ("kestrovan_power_amp_bg");
}

void PowerampSubsection::loadControlImages()
{
    bigSwitchImage = getCachedImage ("kestrovan_power_amp_big_switch");
    diodeImage = getCachedImage ("kestrovan_power_amp_diode");

    powerButton.button.setSharedImage (&bigSwitchImage);
    led.setSharedImage (&diodeImage);
    const auto filmstripSize = getArtworkSize (filmstripName);
    for (auto* knob : knobs)
    {
        // Width is the whole filmstrip's width but height is one frame's 324 px. updateKnobFrames
        // takes a width of 1 or less to mean nothing is loaded yet.
        knob->knob.width = filmstripSize.x;
        knob->knob.height = filmstripFrameHeight;
    }
    updateKnobFrames(); // cuts the current frames
}

void PowerampSubsection::updateKnobFrames()
{
    auto& first = knobs.front()->knob;
    if (first.width <= 1)
        return; // the images have not been asked for yet

    // Frames are sized to the knob's shown size at the display scale. When the cached set already
    // has that size nothing is rebuilt, for example on a placement at the same size.
    const auto shown = getShownArtworkSize ({ first.width, first.height },
                                            fromArtwork ({ 0, 0, first.width, first.height }), getDisplayScale());
    if (knobFrames != nullptr && knobFrames->getFrameSize() == shown)
        return;

    // Every knob shares this one frame set.
    knobFrames = FilmstripFrames::get (filmstripName, first.getNumberOfFrames(), shown);
    for (auto* knob : knobs)
        knob->knob.setFrames (knobFrames);
    // The frames of the size the knobs had go (unless another window shows them).
    FilmstripFrames::releaseUnused();
}

void PowerampSubsection::paint (juce::Graphics& g)
{
    drawBackgroundArtwork (g, juce::RectanglePlacement::centred);
}
