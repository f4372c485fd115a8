#include "KestrovanToneStack.h"

namespace
{
    /** A gain from -cut to +boost dB as the knob goes from 0 to 1 (0 dB in the middle). */
    float bandGainDb (float position, float cutDb, float boostDb) noexcept
    {
        const auto d = 2.0f * position - 1.0f;
        return d < 0.0f ? cutDb * d : boostDb * d;
    }
}

KestrovanToneStack::Band KestrovanToneStack::lowBand (float n) noexcept
{
    return { bandGainDb (n, 5.0f, 2.0f), 140.0f * n + 300.0f, 0.7f };
}

KestrovanToneStack::Band KestrovanToneStack::midBand (float n) noexcept
{
    return { bandGainDb (n, 4.0f, 3.0f), 550.0f - 50.0f * n, 1.0f };
}

KestrovanToneStack::Band KestrovanToneStack::highBand (float n) noexcept
{
    return { bandGainDb (n, 12.0f, 8.0f), 1700.0f * n + 1100.0f, 0.02f * n + 0.55f };
}

void KestrovanToneStack::setLow (float knobValue)
{
    if (! canDesign())
        return;

    const auto band = lowBand (normalise (knobValue));
    lowFilter.changeCoefficients (juce::dsp::IIR::ArrayCoefficients<float>::makeLowShelf (
        sampleRate, limitCorner (band.cornerHz), band.q, juce::Decibels::decibelsToGain (band.gainDb, -100.0f)));
}

void KestrovanToneStack::setMid (float knobValue)
{
    if (! canDesign())
        return;

    const auto band = midBand (normalise (knobValue));
    midFilter.changeCoefficients (juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (
        sampleRate, limitCorner (band.cornerHz), band.q, juce::Decibels::decibelsToGain (band.gainDb, -100.0f)));
}

void KestrovanToneStack::setHigh (float knobValue)
{
    if (! canDesign())
        return;

    const auto band = highBand (normalise (knobValue));
    highFilter.changeCoefficients (juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (
        sampleRate, limitCorner (band.cornerHz), band.q, juce::Decibels::decibelsToGain (band.gainDb, -100.0f)));
}
