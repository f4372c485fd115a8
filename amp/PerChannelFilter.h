#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/** A second-order IIR filter per channel over one shared coefficient object
    (JUCE's coefficients and its transposed direct form II, sample for sample
    the arithmetic of juce::dsp::IIR::Filter). New coefficients are copied into
    the shared object, so every channel switches at once and keeps its state;
    nothing is allocated after preparation.

    Filters in a row can run in one pass over the block (processInSeries):
    the output is the same as running them one after the other, but their
    recurrences overlap instead of each waiting out the whole block. */
class PerChannelFilter
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    /** Starts as a second-order pass-through, so the coefficient count never
        changes when a real design arrives. */
    PerChannelFilter();

    /** One state per channel being prepared for (allocates: preparation only). */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Zeroes every channel's state. */
    void reset() noexcept;

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** The filters one after the other over the block, in one pass. */
    template <size_t numFilters>
    static void processInSeries (const std::array<PerChannelFilter*, numFilters>& filters,
                                 const juce::dsp::AudioBlock<float>& block) noexcept;

    void setCoefficients (const std::array<float, 6>& biquad) noexcept { *state = biquad; }

    /** No coefficients are designed below this rate; filters keep what they have. */
    static constexpr double minimumDesignRate = 1000.0;

    static bool canDesignAt (double sampleRate) noexcept { return sampleRate >= minimumDesignRate; }

    /** Corner frequencies stay 1000 Hz under Nyquist (single precision, as designed). */
    static float limitCorner (double sampleRate, float frequency) noexcept;

    /** The shared coefficients. */
    Coefficients::Ptr state;

private:
    struct Memory
    {
        float v1 = 0.0f, v2 = 0.0f;
    };

    std::vector<Memory> memories;
};

template <size_t numFilters>
void PerChannelFilter::processInSeries (const std::array<PerChannelFilter*, numFilters>& filters,
                                        const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto numChannels = block.getNumChannels();
    for (const auto* filter : filters)
        numChannels = juce::jmin (numChannels, filter->memories.size());

    const auto numSamples = block.getNumSamples();
    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        float b0[numFilters], b1[numFilters], b2[numFilters], a1[numFilters], a2[numFilters];
        float v1[numFilters], v2[numFilters];
        for (size_t f = 0; f < numFilters; ++f)
        {
            const auto* c = filters[f]->state->getRawCoefficients(); // b0 b1 b2 a1 a2, normalised to a0 = 1
            b0[f] = c[0]; b1[f] = c[1]; b2[f] = c[2]; a1[f] = c[3]; a2[f] = c[4];
            v1[f] = filters[f]->memories[channel].v1;
            v2[f] = filters[f]->memories[channel].v2;
        }

        auto* samples = block.getChannelPointer (channel);
        for (size_t i = 0; i < numSamples; ++i)
        {
            auto x = samples[i];
            for (size_t f = 0; f < numFilters; ++f)
            {
                const auto y = (x * b0[f]) + v1[f];
                v1[f] = (x * b1[f]) - (y * a1[f]) + v2[f];
                v2[f] = (x * b2[f]) - (y * a2[f]);
                x = y;
            }
            samples[i] = x;
        }

        for (size_t f = 0; f < numFilters; ++f)
        {
            juce::dsp::util::snapToZero (v1[f]);
            juce::dsp::util::snapToZero (v2[f]);
            filters[f]->memories[channel] = { v1[f], v2[f] };
        }
    }
}
