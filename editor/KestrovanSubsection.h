#pragma once

#include <array>

#include "EditorSection.h"
#include "KestrovanKnob.h"
#include "KnobControl.h"
#include "PowerButtonControl.h"
#include "SharedPngOnlyOnLed.h"
#include "VontraSharedPngOnlyOnToggleButton.h"

/** The stomp (preamp) panel: footswitch, boost switch, five layered knobs and
    two LEDs, placed from rectangles measured on its 1252 x 1653 artwork. */
class KestrovanSubsection : public EditorSection
{
public:
    static constexpr int artworkHeight = 1653;

    explicit KestrovanSubsection (juce::AudioProcessorValueTreeState& tree);

    void connectComponents() override;
    void placeComponents() override;
    void setLambdas() override;
    void updateIndicators() override;
    void loadImages (bool wait) override;
    void loadBackgroundImage() override;
    void paint (juce::Graphics&) override;

    /** Decodes the switch, boost-switch, LED and knob-layer images and hands them to the controls. */
    void loadControlImages();

    using StompKnob = KnobControl<KestrovanKnob>;

    PowerButtonControl<> powerButton;
    PowerButtonControl<VontraSharedPngOnlyOnToggleButton> boostButton;
    StompKnob low, mid, high, volume, gain;
    SharedPngOnlyOnLed led { "Kestrovan LED" };
    SharedPngOnlyOnLed boostLed { "Kestrovan boost LED" };
    std::array<StompKnob*, 5> knobs { &low, &mid, &high, &volume, &gain };

    juce::Image switchImage, boostSwitchImage, diodeImage, knobBottomImage, knobCapImage, knobMarkerImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrovanSubsection)
};
