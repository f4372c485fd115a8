#include "PerChannelFilter.h"

PerChannelFilter::PerChannelFilter()
{
    state = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}

float PerChannelFilter::limitCorner (double sampleRate, float frequency) noexcept
{
    const auto limit = static_cast<float> (sampleRate) / 2.0f - 1000.0f;
    return juce::jmin (frequency, limit);
}
