#pragma once

#include "EditablePopupLabelManager.h"
#include "VontraSharedPngRotarySlider.h"

/** A stomp-panel knob drawn from three layers: a bottom and a marker that turn
    with the value, and a cap between them that stays put (its lighting is fixed). */
class KestrovanKnob : public VontraSharedPngRotarySlider,
                      public EditablePopupLabelManager
{
public:
    /** Half the sweep: 306 degrees in all, symmetric about the unturned position. */
    static constexpr float halfSweepRadians = 2.670354f;

    KestrovanKnob (const juce::String& name, int numberOfFrames) : VontraSharedPngRotarySlider (name, numberOfFrames) {}

    void setSharedImages (juce::Image* bottom, juce::Image* cap, juce::Image* marker) override;
    void paint (juce::Graphics&) override;

    /** The rotation for the current value, in radians clockwise from the unturned position. */
    float getRotationAngle() const;

private:
    juce::Image* bottomImage = nullptr;
    juce::Image* capImage = nullptr;
    juce::Image* markerImage = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrovanKnob)
};
