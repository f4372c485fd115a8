#include "PowerampStage.h"

#include "DecibelGain.h"
#include "PluginParameters.h"

PowerampStage::PowerampStage (juce::AudioProcessorValueTreeState& tree) : ParameterConnectedProcessor (tree)
{
    connectParameters();
}

void PowerampStage::connectParameters()
{
    powerAmpOn = getRawValue (ParameterIds::powerAmpOn);
    stompOn = getRawValue (ParameterIds::stompOn);
    connect (resonance, ParameterIds::powerAmpResonance);
    connect (presence, ParameterIds::powerAmpPresence);
}

void PowerampStage::prepareStage (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    updateParameters();
    resonanceFilter.prepare (spec);
    presenceFilter.prepare (spec);
}

void PowerampStage::updateParameters()
{
    setResonance (resonance.takeCurrentValue());
    setPresence (presence.takeCurrentValue());
}

void PowerampStage::updateParametersIfChanged()
{
    if (resonance.hasChanged())
        setResonance (resonance.takeCurrentValue());

    if (presence.hasChanged())
        setPresence (presence.takeCurrentValue());
}

void PowerampStage::reset()
{
    resonanceFilter.reset();
    presenceFilter.reset();
}

bool PowerampStage::isActive() const noexcept
{
    return powerAmpOn->load() >= 0.5f && stompOn->load() >= 0.5f;
}

void PowerampStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // Both filters in one pass.
    PerChannelFilter::processInSeries<2> ({ &resonanceFilter, &presenceFilter }, juce::dsp::AudioBlock<float> (buffer));
}

void PowerampStage::setResonance (float knobValue) noexcept
{
    if (! PerChannelFilter::canDesignAt (sampleRate))
        return;

    resonanceFilter.changeCoefficients (juce::dsp::IIR::ArrayCoefficients<float>::makeLowShelf (
        sampleRate, PerChannelFilter::limitCorner (sampleRate, resonanceCornerHz), shelfQ,
        decibelsToGainFactor (boostDecibels (knobValue))));
}

void PowerampStage::setPresence (float knobValue) noexcept
{
    if (! PerChannelFilter::canDesignAt (sampleRate))
        return;

    presenceFilter.changeCoefficients (juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (
        sampleRate, PerChannelFilter::limitCorner (sampleRate, presenceCornerHz), shelfQ,
        decibelsToGainFactor (boostDecibels (knobValue))));
}
