#include "DualIRConvolution.h"

#include "DecibelGain.h"
#include "ImpulseResponseLoader.h"

DualIRConvolution::DualIRConvolution()
{
    loadBuffer.clear();
    blend.clear();
    response1.clear();
    response2.clear();
}

DualIRConvolution::~DualIRConvolution() = default;

float DualIRConvolution::rateCompensationDecibels (double rate) noexcept
{
    const auto ratio = (float) (responseRate / rate);
    const auto decibels = ratio > 0.0f ? juce::jmax (20.0f * std::log10 (ratio), -100.0f) : -100.0f;
    return 0.5f * decibels;
}

void DualIRConvolution::prepare (const juce::dsp::ProcessSpec& spec)
{
    responseSampleRate = spec.sampleRate;
    makeUpGainOn = true;
    makeUpGain = makeUpGainDb;

    processSpec = spec;
    sampleRate = spec.sampleRate;
    stereo = spec.numChannels > 1;

    // The engine starts with the blend it had; loadImpulseResponses replaces it.
    engine.prepare (spec, blend.getNumSamples(), 0, true);
    loadBuffer.setSize (stereo ? juce::jmin (2, blend.getNumChannels()) : 1, blend.getNumSamples());
    loadBlend();

    if (sampleRate != responseRate)
        rateCompensationDb = rateCompensationDecibels (sampleRate);

    rateCompensationGain = decibelsToGainFactor (rateCompensationDb);
    makeUpGainFactor = decibelsToGainFactor (makeUpGain);
}

void DualIRConvolution::reset()
{
    engine.reset();
}

void DualIRConvolution::decodeImpulseResponse (const void* data, size_t size, juce::AudioBuffer<float>& destination,
                                               double targetRate, juce::WavAudioFormat& format)
{
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (data, size, true), true));

    if (reader == nullptr)
        return;

    if (targetRate == 0.0)
        targetRate = responseRate;

    const auto numChannels = (int) reader->numChannels;
    const auto length = (int) reader->lengthInSamples;

    juce::AudioBuffer<float> decoded (numChannels, length);
    reader->read (&decoded, 0, length, 0, true, true);

    const auto ratio = reader->sampleRate / targetRate;
    destination.clear();

    if (ratio == 1.0)
    {
        destination.makeCopyOf (decoded);
        return;
    }

    const auto resampledLength = (int) (length / ratio);
    destination.setSize (numChannels, resampledLength);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        juce::LagrangeInterpolator interpolator;
        interpolator.reset();
        interpolator.process (ratio, decoded.getReadPointer (channel), destination.getWritePointer (channel),
                              resampledLength, length, 0);
    }
}

void DualIRConvolution::loadImpulseResponses (const void* firstData, size_t firstSize, const void* secondData,
                                              size_t secondSize, juce::WavAudioFormat& format)
{
    decodeImpulseResponse (firstData, firstSize, response1, sampleRate, format);
    decodeImpulseResponse (secondData, secondSize, response2, sampleRate, format);

    blend.setSize (response1.getNumChannels(), response1.getNumSamples());
    loadBuffer.setSize (stereo ? juce::jmin (2, blend.getNumChannels()) : 1, blend.getNumSamples());
    engine.prepare (processSpec, blend.getNumSamples(), 0, true);

    updateBlend();
    loadBlend();
}

void DualIRConvolution::updateBlend() noexcept
{
    for (int channel = 0; channel < blend.getNumChannels(); ++channel)
        blend.copyFrom (channel, 0, response1, channel, 0, blend.getNumSamples());

    blend.applyGain (1.0f - mix);

    // Each channel takes the second response's matching channel; a mono second
    // response serves every channel.
    const auto overlap = juce::jmin (blend.getNumSamples(), response2.getNumSamples());
    for (int channel = 0; channel < blend.getNumChannels() && response2.getNumChannels() > 0; ++channel)
        blend.addFrom (channel, 0, response2, juce::jmin (channel, response2.getNumChannels() - 1), 0, overlap, mix);

    pending = true;
}

void DualIRConvolution::loadBlend() noexcept
{
    if (engine.isFading() || blend.getNumSamples() == 0 || loadBuffer.getNumSamples() != blend.getNumSamples())
        return;

    for (int channel = 0; channel < loadBuffer.getNumChannels(); ++channel)
        loadBuffer.copyFrom (channel, 0, blend, channel, 0, blend.getNumSamples());

    if (normalise)
        ImpulseResponseLoader::normalise (loadBuffer);

    if (engine.loadResponse (loadBuffer))
        pending = false;
}

void DualIRConvolution::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (pending)
        loadBlend();

    engine.process (context);

    auto block = context.getOutputBlock();

    if (sampleRate != responseRate)
        block.multiplyBy (rateCompensationGain);

    if (makeUpGainOn)
        block.multiplyBy (makeUpGainFactor);
}
