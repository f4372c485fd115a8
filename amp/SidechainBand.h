#pragma once

#include <array>

/** The gate's sidechain band: a high-pass and a low-pass biquad in series,
    each holding its state as JUCE's transposed direct form II does.

    Worked sample by sample, each output waits on the one before through both
    filters' feedback. Worked eight samples at a time it need not: the eight
    outputs and the state after them are a fixed linear function of the eight
    inputs and the state before, the cascade's block response, which is
    worked out (in double precision) when the coefficients change. A group
    then costs a few dozen independent multiply-adds, four vector lanes at a
    time. The outputs agree with the per-sample filters to float rounding; a
    block's last few samples (fewer than eight) run through the per-sample
    filters on the same state. */
class SidechainBand
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int groupSize = 8;
    static constexpr int stateSize = 4; // two per biquad

    /** Raw biquad coefficients as JUCE keeps them: b0, b1, b2, a1, a2 (a0 = 1). */
    using Biquad = std::array<float, 5>;

    SidechainBand() noexcept;

    /** The compiled forms of the groups' loop: the processor's best is chosen
        at construction. avx2: AVX2 with fused multiply-adds, which round each
        product's sum once. */
    enum class Kernel { portable, avx2 };

    /** Uses the given kernel when this processor runs it; false (and no change) otherwise. */
    bool useKernel (Kernel kernel) noexcept;
    static bool canRun (Kernel kernel) noexcept;
    Kernel getKernel() const noexcept { return fused ? Kernel::avx2 : Kernel::portable; }

    void setCoefficients (const Biquad& highPass, const Biquad& lowPass) noexcept;
    void reset() noexcept;

    /** Filters one channel's samples into band (which may not be input). */
    void process (int channel, const float* input, float* band, int numSamples) noexcept;

    /** Flushes tiny states to zero, as JUCE's filters do after a block. */
    void snapToZero() noexcept;

private:
    using State = std::array<float, stateSize>;

    int processGroups (State& state, const float* input, float* band, int numSamples) const noexcept;
    int processGroupsPortable (State& state, const float* input, float* band, int numSamples) const noexcept;
    int processGroupsAvx2 (State& state, const float* input, float* band, int numSamples) const noexcept;

    template <typename Real>
    static Real step (const Biquad& highPass, const Biquad& lowPass, std::array<Real, stateSize>& state, Real input) noexcept;
    void computeBlockResponse() noexcept;

    Biquad highPass { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    Biquad lowPass { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };

    // The block response: outputs from inputs and from the state before, and
    // the state after from the same. Indexed [source][target], so that each
    // source's weights lie side by side.
    alignas (32) std::array<std::array<float, groupSize>, groupSize> outputFromInput {};
    alignas (32) std::array<std::array<float, groupSize>, stateSize> outputFromState {};
    alignas (16) std::array<State, groupSize> stateFromInput {};
    alignas (16) std::array<State, stateSize> stateFromState {};

    std::array<State, maxChannels> states {};
    bool fused = false;
};
