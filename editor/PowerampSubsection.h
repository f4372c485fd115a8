#pragma once

#include <array>

#include "EditorSection.h"
#include "Knob.h"
#include "KnobControl.h"
#include "PowerButtonControl.h"
#include "SharedPngOnlyOnLed.h"

/** The power-amp panel: power switch, two filmstrip knobs and the pilot LED,
    placed from rectangles measured on its 1696 x 1345 artwork. */
class PowerampSubsection : public EditorSection
{
public:
    static constexpr int artworkHeight = 1345;
    /** The knob filmstrip holds 101 frames of this height. */
    static constexpr int filmstripFrameHeight = 324;

    explicit PowerampSubsection (juce::AudioProcessorValueTreeState& tree);

    void connectComponents() override;
    void placeComponents() override;
    void setLambdas() override;
    void updateIndicators() override;
    void loadImages (bool wait) override;
    void loadBackgroundImage() override;
    void paint (juce::Graphics&) override;

    /** Decodes the switch and LED images and hands them, and the filmstrip's frames, to the controls. */
    void loadControlImages();

    using AmpKnob = KnobControl<Knob>;

    PowerButtonControl<> powerButton;
    AmpKnob volume, anger;
    SharedPngOnlyOnLed led { "Poweramp LED" };
    std::array<AmpKnob*, 2> knobs { &volume, &anger };

    juce::Image bigSwitchImage, diodeImage;
    /** The knobs' filmstrip, decoded frame by frame at the size the knobs show it. */
    std::shared_ptr<FilmstripFrames> knobFrames;

private:
    /** Gives the knobs frames of the size they are shown at now (on a new size, new frames). */
    void updateKnobFrames();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerampSubsection)
};
