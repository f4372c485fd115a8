#pragma once

#include <cmath>

/** One channel of a state-variable TPT high-pass: the filter of JUCE's
    StateVariableTPTFilter set to high-pass, with the same coefficients and
    the same arithmetic sample for sample, its state in plain fields. That lets
    it run inside another per-sample loop (the preamp network's, where it costs
    next to nothing) and be put straight into the state a constant input
    leaves it in. */
class TptHighPass
{
public:
    /** Sets the cut-off; the resonance is JUCE's default, 1 / sqrt 2. */
    void setCutoff (double sampleRate, float cutoffHz) noexcept;

    float processSample (float input) noexcept
    {
        const auto highPass = h * (input - s1 * gPlusR2 - s2);
        const auto bandPass = highPass * g + s1;
        s1 = highPass * g + bandPass;
        const auto lowPass = bandPass * g + s2;
        s2 = bandPass * g + lowPass;
        return highPass;
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    /** The state after a long stretch of a constant input: nothing passes, the
        low-pass part holds the input. */
    void settleOn (float constantInput) noexcept
    {
        s1 = 0.0f;
        s2 = constantInput;
    }

    /** Tiny state values become 0 (as JUCE's filters do after each block). */
    void snapToZero() noexcept;

private:
    float g = 0.0f, h = 1.0f, r2 = 0.0f, gPlusR2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};
