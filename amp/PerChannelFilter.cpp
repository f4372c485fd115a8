#include "PerChannelFilter.h"

PerChannelFilter::PerChannelFilter()
    : state (new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f))
{
}

void PerChannelFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    memories.assign (spec.numChannels, Memory {});
    fadeMemories.assign (spec.numChannels, Memory {});
    fadeLength = juce::jmax (1, juce::roundToInt (fadeSeconds * spec.sampleRate));
    endFade();
}

void PerChannelFilter::reset() noexcept
{
    std::fill (memories.begin(), memories.end(), Memory {});
    endFade();
}

void PerChannelFilter::endFade() noexcept
{
    if (hasPending)
        setCoefficients (pendingDesign);

    hasPending = false;
    fading = false;
    running = false;
}

void PerChannelFilter::changeCoefficients (const std::array<float, 6>& biquad) noexcept
{
    if (! running || memories.empty())
    {
        setCoefficients (biquad);
        return;
    }

    if (fading)
    {
        pendingDesign = biquad;
        hasPending = true;
        return;
    }

    startFade (biquad);
}

void PerChannelFilter::startFade (const std::array<float, 6>& biquad) noexcept
{
    std::copy_n (state->getRawCoefficients(), fadeFrom.size(), fadeFrom.begin());
    std::copy (memories.begin(), memories.end(), fadeMemories.begin());
    setCoefficients (biquad);
    fadeDone = 0;
    fading = true;
}

void PerChannelFilter::processFading (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numChannels = juce::jmin (block.getNumChannels(), memories.size());
    const auto numSamples = (int) block.getNumSamples();
    const auto* c = state->getRawCoefficients();
    const auto& o = fadeFrom;
    const auto step = 1.0f / (float) fadeLength;

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto current = memories[channel];
        auto previous = fadeMemories[channel];
        auto* samples = block.getChannelPointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];

            const auto yOld = (x * o[0]) + previous.v1;
            previous.v1 = (x * o[1]) - (yOld * o[3]) + previous.v2;
            previous.v2 = (x * o[2]) - (yOld * o[4]);

            const auto yNew = (x * c[0]) + current.v1;
            current.v1 = (x * c[1]) - (yNew * c[3]) + current.v2;
            current.v2 = (x * c[2]) - (yNew * c[4]);

            const auto weight = juce::jmin (1.0f, (float) (fadeDone + i + 1) * step);
            samples[i] = yOld + weight * (yNew - yOld);
        }

        for (auto* memory : { &current, &previous })
        {
            juce::dsp::util::snapToZero (memory->v1);
            juce::dsp::util::snapToZero (memory->v2);
        }
        memories[channel] = current;
        fadeMemories[channel] = previous;
    }

    fadeDone += numSamples;
    if (fadeDone < fadeLength)
        return;

    fading = false;
    if (hasPending)
    {
        hasPending = false;
        startFade (pendingDesign);
    }
}

void PerChannelFilter::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    // A bypassed context leaves the block and the states as they are.
    if (! context.isBypassed)
        processInSeries<1> ({ this }, context.getOutputBlock());
}

float PerChannelFilter::limitCorner (double sampleRate, float frequency) noexcept
{
    const auto limit = static_cast<float> (sampleRate) / 2.0f - 1000.0f;
    return juce::jmin (frequency, limit);
}
