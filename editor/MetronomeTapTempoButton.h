#pragma once

#include "VontraDorvoTooltipButton.h"

/** The tap-tempo button: a small filled square in the state colour. */
class MetronomeTapTempoButton : public VontraDorvoTooltipButton
{
public:
    explicit MetronomeTapTempoButton (const juce::String& name = "metronome tap tempo") : VontraDorvoTooltipButton (name, {}) {}

    void drawButtonText (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeTapTempoButton)
};
