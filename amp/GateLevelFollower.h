#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

/** The gate's first detection pass over one channel, a sample at a time:
    everything that does not wait for the release. The two level trackers of
    the adaptive release and the variability's decay, the sidechain's two
    biquads (JUCE's transposed direct form II) and its RMS detector: chains of
    dependent steps, independent of each other, that the processor runs side
    by side. Each sees the same operations in the same order as in JUCE's
    per-sample IIR and ballistics filters.

    The gate runs it over the smoother's output from inside the smoother's own
    loop, whose one long chain leaves the processor room for them. */
class GateLevelFollower
{
public:
    /** The factors of the pass. */
    struct Settings
    {
        const float* highPass = nullptr; // raw biquad coefficients b0, b1, b2, a1, a2
        const float* lowPass = nullptr;
        float fastAttack = 0.0f, fastRelease = 0.0f;
        float slowAttack = 0.0f, slowRelease = 0.0f;
        float rmsAttack = 0.0f, rmsRelease = 0.0f;
        float variabilityDecay = 0.0f;
    };

    /** One channel's state between blocks. */
    struct State
    {
        std::array<float, 2> highPass {};
        std::array<float, 2> lowPass {};
        float rms = 0.0f;
        float fastLevel = 0.0f;
        float slowLevel = 0.0f;
    };

    /** rmsLevels receives the RMS detector's squared level of every sample. */
    GateLevelFollower (const Settings& settingsToUse, State& stateToFollow, float& smoothedVariabilityToFollow,
                       float* rmsLevelsToWrite) noexcept
        : settings (settingsToUse), highPass (copyOf (settingsToUse.highPass)), lowPass (copyOf (settingsToUse.lowPass)),
          state (stateToFollow), smoothedVariability (smoothedVariabilityToFollow),
          rmsLevels (rmsLevelsToWrite), keep (1.0f - settingsToUse.variabilityDecay),
          fastLevel (stateToFollow.fastLevel), slowLevel (stateToFollow.slowLevel),
          smoothed (smoothedVariabilityToFollow), h0 (stateToFollow.highPass[0]), h1 (stateToFollow.highPass[1]),
          l0 (stateToFollow.lowPass[0]), l1 (stateToFollow.lowPass[1]), level (stateToFollow.rms)
    {
    }

    /** Sample i of the block, x. */
    forcedinline void operator() (int i, float x) noexcept
    {
        // How far the fast level strays from the slow one; rises count at
        // once, falls decay with the 4000 ms time constant.
        const auto square = x * x;
        fastLevel = follow (fastLevel, square, settings.fastAttack, settings.fastRelease);
        slowLevel = follow (slowLevel, square, settings.slowAttack, settings.slowRelease);
        const auto fastRms = std::sqrt (fastLevel);
        const auto slowRms = std::sqrt (slowLevel);
        const auto positive = slowRms > 0.0f;
        const auto levelRatio = (positive ? fastRms : 1.0f) / (positive ? slowRms : 1.0f);
        const auto v = juce::jlimit (0.0f, 1.0f, std::abs (levelRatio - 1.0f));
        smoothed = smoothed > v ? v * keep + smoothed * settings.variabilityDecay : v;

        // The sidechain band and its RMS level.
        const auto& hp = highPass;
        const auto high = (hp[0] * x) + h0;
        h0 = (hp[1] * x) - (hp[3] * high) + h1;
        h1 = (hp[2] * x) - (hp[4] * high);

        const auto& lp = lowPass;
        const auto band = (lp[0] * high) + l0;
        l0 = (lp[1] * high) - (lp[3] * band) + l1;
        l1 = (lp[2] * high) - (lp[4] * band);

        level = follow (level, band * band, settings.rmsAttack, settings.rmsRelease);
        rmsLevels[i] = level;
    }

    /** Writes the state back, after the last sample of the block. */
    void store() noexcept
    {
        state.fastLevel = fastLevel;
        state.slowLevel = slowLevel;
        smoothedVariability = smoothed;
        state.highPass = { h0, h1 };
        state.lowPass = { l0, l1 };
        state.rms = level;
    }

    /** One step of a ballistics filter: the level moves to the input by the
        attack's or the release's factor, as JUCE's filter computes it. */
    static forcedinline float follow (float current, float input, float attack, float release) noexcept
    {
        return input + (input > current ? attack : release) * (current - input);
    }

private:
    using Biquad = std::array<float, 5>;

    static Biquad copyOf (const float* coefficients) noexcept
    {
        return { coefficients[0], coefficients[1], coefficients[2], coefficients[3], coefficients[4] };
    }

    // Copies, so that no store to the levels can change them under the loop.
    const Settings settings;
    const Biquad highPass, lowPass;
    State& state;
    float& smoothedVariability;
    float* const rmsLevels;
    const float keep;
    float fastLevel, slowLevel, smoothed, h0, h1, l0, l1, level;
};
