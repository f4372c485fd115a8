#include "KestrovanStage.h"

#include "BinaryData.h"
#include "DecibelGain.h"
#include "ImpulseResponseLoader.h"
#include "PluginParameters.h"

KestrovanStage::KestrovanStage (juce::AudioProcessorValueTreeState& tree) : ParameterConnectedProcessor (tree)
{
    connectParameters();
}

void KestrovanStage::connectParameters()
{
    stompOn = getRawValue (ParameterIds::stompOn);
    connect (boost, ParameterIds::kestrovanBoost);
    connect (powerAmp, ParameterIds::powerAmpOn);
    connect (volume, ParameterIds::kestrovanVolume);
    connect (gain, ParameterIds::kestrovanGain);
    connect (low, ParameterIds::kestrovanLow);
    connect (mid, ParameterIds::kestrovanMid);
    connect (high, ParameterIds::kestrovanHigh);
}

void KestrovanStage::prepareStage (const juce::dsp::ProcessSpec& spec)
{
    distortion.prepare (spec);

    // The dry signal keeps in step with the preamp's delay (none at 44.1 kHz).
    const auto latency = distortion.getLatencySamples();
    const auto recentLength = latency == 0 ? 1 : std::max (latency + 1, juce::roundToInt (warmUpSeconds * spec.sampleRate));
    recentInput.setSize (2, recentLength);
    recentInput.clear();
    recentInputEnd = 0;
    warmUpBlock.setSize (2, recentLength);
    delayedDry.setSize (2, (int) spec.maximumBlockSize);

    prepareEqualisation (spec);
    volumeRamp.prepare (spec.sampleRate);

    toneStack.sampleRate = spec.sampleRate;
    toneStack.lowFilter.prepare (spec);
    toneStack.midFilter.prepare (spec);
    toneStack.highFilter.prepare (spec);

    updateParameters();
}

void KestrovanStage::prepareEqualisation (const juce::dsp::ProcessSpec& spec)
{
    // Stereo, whole length, not normalised: resampled to the processing rate
    // and scaled by the rate ratio.
    const auto response = ImpulseResponseLoader::load (BinaryData::kestrovan_eq_wav,
                                                       (size_t) BinaryData::kestrovan_eq_wavSize, spec.sampleRate, true, false);

    eqConvolution.prepare (spec, response.getNumSamples(), 0, false);
    eqConvolution.loadResponse (response);
}

void KestrovanStage::selectModel (bool loadBoth)
{
    distortion.selectModel (boost.lastAppliedValue > 0.5f, powerAmp.lastAppliedValue > 0.5f, loadBoth);
}

void KestrovanStage::updateParameters()
{
    boost.takeCurrentValue();
    powerAmp.takeCurrentValue();

    // The gain before the model: loading the model starts the gain smoothers
    // (and the networks' resting state) at the gain's current value, so the
    // first note does not ramp up from a gain of 0.
    distortion.setGain (gain.takeCurrentValue());
    selectModel (true);
    toneStack.setLow (low.takeCurrentValue());
    toneStack.setMid (mid.takeCurrentValue());
    toneStack.setHigh (high.takeCurrentValue());
    volumeDb = volumeDecibels (volume.takeCurrentValue());
}

void KestrovanStage::updateParametersIfChanged()
{
    const auto boostChanged = boost.hasChanged();
    if (boostChanged)
        boost.takeCurrentValue();

    const auto powerAmpChanged = powerAmp.hasChanged();
    if (powerAmpChanged)
        powerAmp.takeCurrentValue();

    const auto modelChanged = boostChanged || powerAmpChanged;
    if (modelChanged)
        selectModel (false);

    if (gain.hasChanged())
        distortion.setGain (gain.takeCurrentValue());
    else if (modelChanged)
        distortion.setGain (gain.lastAppliedValue);

    if (low.hasChanged())
        toneStack.setLow (low.takeCurrentValue());
    if (mid.hasChanged())
        toneStack.setMid (mid.takeCurrentValue());
    if (high.hasChanged())
        toneStack.setHigh (high.takeCurrentValue());

    if (volume.hasChanged())
        volumeDb = volumeDecibels (volume.takeCurrentValue());
}

void KestrovanStage::reset()
{
    recentInput.clear();
    recentInputEnd = 0;
    distortion.reset();
    eqConvolution.reset();
    toneStack.reset();
}

void KestrovanStage::startFresh() noexcept
{
    distortion.reset();
    toneStack.reset();
    if (getLatencySamples() > 0)
        warmUpOnRecentInput();
}

void KestrovanStage::warmUpOnRecentInput() noexcept
{
    const auto length = recentInput.getNumSamples();
    const auto older = length - recentInputEnd;
    for (int channel = 0; channel < recentInput.getNumChannels(); ++channel)
    {
        warmUpBlock.copyFrom (channel, 0, recentInput, channel, recentInputEnd, older);
        warmUpBlock.copyFrom (channel, older, recentInput, channel, 0, recentInputEnd);
    }

    distortion.process (warmUpBlock);
    juce::dsp::AudioBlock<float> block (warmUpBlock);
    toneStack.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void KestrovanStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    distortion.process (buffer);

    juce::dsp::AudioBlock<float> block (buffer);
    toneStack.process (juce::dsp::ProcessContextReplacing<float> (block));

    volumeRamp.apply (buffer, volumeDb);
}

const juce::AudioBuffer<float>& KestrovanStage::dryInput (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (getLatencySamples() == 0 || buffer.getNumSamples() > delayedDry.getNumSamples())
        return buffer;

    feedDryDelay (buffer, delayedDry);
    return delayedDry;
}

void KestrovanStage::bypass (juce::AudioBuffer<float>& buffer) noexcept
{
    if (getLatencySamples() > 0)
        feedDryDelay (buffer, buffer);
}

void KestrovanStage::feedDryDelay (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& delayed) noexcept
{
    const auto numChannels = juce::jmin (input.getNumChannels(), delayed.getNumChannels(), 2);
    const auto length = recentInput.getNumSamples();
    const auto latency = getLatencySamples();
    auto end = recentInputEnd;
    for (int channel = 0; channel < recentInput.getNumChannels(); ++channel)
    {
        // A channel the block lacks is kept as silence.
        const auto* in = channel < numChannels ? input.getReadPointer (channel) : nullptr;
        auto* out = channel < numChannels ? delayed.getWritePointer (channel) : nullptr;
        auto* ring = recentInput.getWritePointer (channel);
        end = recentInputEnd;
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            ring[end] = in != nullptr ? in[i] : 0.0f;
            const auto from = end >= latency ? end - latency : end - latency + length;
            if (out != nullptr)
                out[i] = ring[from];
            end = end + 1 == length ? 0 : end + 1;
        }
    }
    recentInputEnd = end;
}

void KestrovanStage::processEqualisation (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::dsp::AudioBlock<float> block (buffer);
    eqConvolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    buffer.applyGain (equalisationGain);
}
