#pragma once

#include "VontraDorvoTooltipButton.h"

/** The metronome's tap-tempo button. Minimal form: the tooltip button's drawing. */
class MetronomeTapTempoButton : public VontraDorvoTooltipButton
{
public:
    MetronomeTapTempoButton() : VontraDorvoTooltipButton ("metronome tap tempo", {}) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeTapTempoButton)
};
