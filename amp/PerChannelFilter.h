#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <vector>

/** A second-order IIR filter per channel over one shared coefficient object
    (JUCE's coefficients and its transposed direct form II, sample for sample
    the arithmetic of juce::dsp::IIR::Filter). New coefficients are copied into
    the shared object, so every channel switches at once and keeps its state;
    nothing is allocated after preparation.

    Filters in a row can run in one pass over the block (processInSeries):
    the output is the same as running them one after the other, but their
    recurrences overlap instead of each waiting out the whole block.

    A knob that moves a running filter changes it over fadeSeconds
    (changeCoefficients): the filter with the old coefficients and one with the
    new run side by side from the same state, and the output crossfades from
    the first to the second, so that a step of the knob does not click. */
class PerChannelFilter
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    /** Starts as a second-order pass-through, so the coefficient count never
        changes when a real design arrives. */
    PerChannelFilter();

    /** One state per channel being prepared for (allocates: preparation only).
        Ends a change in progress. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Zeroes every channel's state and ends a change in progress (the newest
        coefficients stay). */
    void reset() noexcept;

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** The filters one after the other over the block, in one pass. */
    template <size_t numFilters>
    static void processInSeries (const std::array<PerChannelFilter*, numFilters>& filters,
                                 const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Uses these coefficients from the next sample on. */
    void setCoefficients (const std::array<float, 6>& biquad) noexcept { *state = biquad; }

    /** Moves to these coefficients over fadeSeconds once the filter has run
        since its preparation or reset (before, they apply at once). A change
        that arrives while another is under way follows when that one ends; a
        later one replaces it. `state` holds the newest coefficients at once.
        No allocation. */
    void changeCoefficients (const std::array<float, 6>& biquad) noexcept;

    bool isChanging() const noexcept { return fading; }

    static constexpr double fadeSeconds = 0.01;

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

    void startFade (const std::array<float, 6>& biquad) noexcept;
    void endFade() noexcept;
    void processFading (const juce::dsp::AudioBlock<float>& block) noexcept;

    std::vector<Memory> memories;

    // The change under way: the old coefficients (b0 b1 b2 a1 a2) and their states.
    std::vector<Memory> fadeMemories;
    std::array<float, 5> fadeFrom {};
    std::array<float, 6> pendingDesign {};
    bool hasPending = false;
    bool fading = false;
    bool running = false;
    int fadeLength = 0;
    int fadeDone = 0;
};

template <size_t numFilters>
void PerChannelFilter::processInSeries (const std::array<PerChannelFilter*, numFilters>& filters,
                                        const juce::dsp::AudioBlock<float>& block) noexcept
{
    // While one of them changes, they run one after the other (the same arithmetic).
    if (std::any_of (filters.begin(), filters.end(), [] (const PerChannelFilter* f) { return f->fading; }))
    {
        for (auto* filter : filters)
        {
            if (filter->fading)
                filter->processFading (block);
            else
                processInSeries<1> ({ filter }, block);
        }
        return;
    }

    for (auto* filter : filters)
        filter->running = true;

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
