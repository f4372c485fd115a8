#include "IRConvolution.h"

#include "EngineResources.h"
#include "ImpulseResponseLoader.h"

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
    // Stereo, whole length, not normalised: resampled and scaled by the rate ratio.
    const auto response = ImpulseResponseLoader::load (responseData, responseSize, spec.sampleRate, true, false);
    convolution.prepare (spec, response.getNumSamples(), longestPartition, false);

    if (response.getNumSamples() > 0)
        convolution.loadResponse (response);
}

void IRConvolution::process (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::dsp::AudioBlock<float> block (buffer);
    convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    buffer.applyGain (roomGain);
}
