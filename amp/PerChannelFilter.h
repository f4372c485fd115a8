#pragma once

#include <juce_dsp/juce_dsp.h>

/** One IIR filter per channel over one shared coefficient object. New
    coefficients are copied into the shared object, so every channel switches at
    once and keeps its state; nothing is allocated after preparation. */
class PerChannelFilter : public juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>,
                                                               juce::dsp::IIR::Coefficients<float>>
{
public:
    /** Starts as a second-order pass-through, so the coefficient count never
        changes when a real design arrives. */
    PerChannelFilter();

    void setCoefficients (const std::array<float, 6>& biquad) noexcept { *state = biquad; }

    /** No coefficients are designed below this rate; filters keep what they have. */
    static constexpr double minimumDesignRate = 1000.0;

    static bool canDesignAt (double sampleRate) noexcept { return sampleRate >= minimumDesignRate; }

    /** Corner frequencies stay 1000 Hz under Nyquist (single precision, as designed). */
    static float limitCorner (double sampleRate, float frequency) noexcept;
};
