#include "StageSwitchFade.h"

void StageSwitchFade::prepare (const juce::dsp::ProcessSpec& spec, bool isOn)
{
    input.setSize ((int) juce::jmax (1u, spec.numChannels), (int) juce::jmax (1u, spec.maximumBlockSize));
    input.clear();
    step = 1.0f / (float) juce::jmax (1, juce::roundToInt (fadeSeconds * spec.sampleRate));
    share = target = isOn ? 1.0f : 0.0f;
    freshStart = false;
    fadingThisBlock = false;
}

void StageSwitchFade::reset() noexcept
{
    share = target;
    fadingThisBlock = false;
}

float StageSwitchFade::raisedCosine (float progress) noexcept
{
    // Starts and ends without a corner, which would be heard as a faint tick.
    return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * progress);
}

bool StageSwitchFade::beginBlock (bool isOn, int numSamples) noexcept
{
    const auto newTarget = isOn ? 1.0f : 0.0f;
    freshStart = isOn && share == 0.0f && target == 0.0f;
    target = newTarget;

    // A block longer than the room for the input switches at once.
    if (numSamples > input.getNumSamples())
        share = target;

    fadingThisBlock = share != target;
    return isOn || share > 0.0f;
}

void StageSwitchFade::keepInput (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (! fadingThisBlock)
        return;

    for (int channel = 0; channel < juce::jmin (buffer.getNumChannels(), input.getNumChannels()); ++channel)
        input.copyFrom (channel, 0, buffer, channel, 0, numSamples);
}

void StageSwitchFade::mixWithInput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (! fadingThisBlock)
        return;

    const auto delta = target > share ? step : -step;
    auto endShare = share;

    for (int channel = 0; channel < juce::jmin (buffer.getNumChannels(), input.getNumChannels()); ++channel)
    {
        const auto* dry = input.getReadPointer (channel);
        auto* wet = buffer.getWritePointer (channel);
        auto current = share;

        for (int i = 0; i < numSamples; ++i)
        {
            current = delta > 0.0f ? juce::jmin (target, current + delta) : juce::jmax (target, current + delta);
            wet[i] = dry[i] + raisedCosine (current) * (wet[i] - dry[i]);
        }
        endShare = current;
    }

    share = endShare;
    fadingThisBlock = false;
}

juce::dsp::AudioBlock<float> StageSwitchFade::copyOf (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), input.getNumChannels());
    numSamples = juce::jmin (numSamples, input.getNumSamples());

    for (int channel = 0; channel < numChannels; ++channel)
        input.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    return juce::dsp::AudioBlock<float> (input).getSubsetChannelBlock (0, (size_t) numChannels)
                                               .getSubBlock (0, (size_t) numSamples);
}
