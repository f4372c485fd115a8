#pragma once

#include "TooltipConnection.h"
#include "VontraDorvoFlatHorizontalSlider.h"

/** The metronome's gain, -24 to +12 dB. Minimal form: the flat slider's drawing. */
class MetronomeGainSlider : public VontraDorvoFlatHorizontalSlider,
                            public TooltipConnection
{
public:
    MetronomeGainSlider();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeGainSlider)
};
