#include "IRConvolution.h"

#include "EngineResources.h"

IRConvolution::IRConvolution()
{
    int size = 0;
    responseData = EngineResources::find ("STUDIO_ENV_wav", size);
    responseSize = (size_t) size;
}

void IRConvolution::setResponseData (const void* wavData, size_t sizeInBytes)
{
    responseData = wavData;
    responseSize = sizeInBytes;
}

void IRConvolution::prepare (const juce::dsp::ProcessSpec& spec)
{
    if (responseData != nullptr && responseSize > 0)
        convolution.loadImpulseResponse (responseData, responseSize, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, 0,
                                         juce::dsp::Convolution::Normalise::no);

    convolution.prepare (spec);
}

void IRConvolution::process (juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    buffer.applyGain (roomGain);
}
