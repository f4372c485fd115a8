#include "PerChannelFilter.h"

PerChannelFilter::PerChannelFilter()
    : state (new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f))
{
}

void PerChannelFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    memories.assign (spec.numChannels, Memory {});
}

void PerChannelFilter::reset() noexcept
{
    std::fill (memories.begin(), memories.end(), Memory {});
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
