#include "MetronomeGainSlider.h"

MetronomeGainSlider::MetronomeGainSlider() : VontraDorvoFlatHorizontalSlider ("metronome gain slider")
{
    setRange (-24.0, 12.0, 0.1);
    setValue (0.0, juce::sendNotificationAsync);
}
