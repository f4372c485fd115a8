#include "CabStage.h"

#include "BinaryData.h"
#include "PluginParameters.h"

CabStage::CabStage (juce::AudioProcessorValueTreeState& tree) : ParameterConnectedProcessor (tree)
{
    connectParameters();
}

void CabStage::connectParameters()
{
    cabOn = getRawValue (ParameterIds::cabOn);
    connect (cabMix, ParameterIds::cabMix);
}

void CabStage::prepareStage (const juce::dsp::ProcessSpec& spec)
{
    updateParameters();
    convolution.prepare (spec);
    convolution.loadImpulseResponses (BinaryData::cab_1_wav, (size_t) BinaryData::cab_1_wavSize,
                                      BinaryData::cab_2_wav, (size_t) BinaryData::cab_2_wavSize, wavFormat);
}

void CabStage::updateParameters()
{
    applyMix (cabMix.takeCurrentValue());
}

void CabStage::updateParametersIfChanged()
{
    if (cabMix.hasChanged())
        applyMix (cabMix.takeCurrentValue());
}

void CabStage::applyMix (float newMix) noexcept
{
    convolution.setMix (newMix);
    convolution.updateBlend();
}

void CabStage::reset()
{
    convolution.reset();
}

void CabStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::dsp::AudioBlock<float> block (buffer);
    convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void CabStage::listen (const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto heard = block;
    convolution.process (juce::dsp::ProcessContextReplacing<float> (heard));
}
