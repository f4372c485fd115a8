#pragma once

#include "DitherSeedGenerator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

/** A per-sample smoother in front of the gate's detection that quietens
    low-level noise: while the input stays below a threshold T, each sample is
    replaced by the previous one plus a smoothed slope. After a sample louder
    than T the input passes unchanged for 1000 samples, then blends back into the
    smoothed signal over the next 1000. Tiny inputs are replaced by
    anti-denormal noise and every output carries a dither far below the signal.

    While the hold passes the input, the smoothed signal goes unheard; it is
    then not followed, and taken up again 500 samples before the blend, time
    enough to forget where it started: the output stays the same.

    Each channel is worked in one pass; the stretches where the smoothed
    signal is not followed run in a loop of their own, small enough to keep
    the channel's state in registers, that works four samples side by side
    (from one sample to the next only the dither's generator steps, and the
    smoothing factor and hold are chosen after the last loud sample of the
    four, without a branch). Two channels that both follow their
    smoothed signals at the start of a block run side by side in one pass
    instead, so that their chains overlap. The only chain of steps that
    waits on the sample before is the smoothed sample, and its choice of the
    smoothed slope is taken with masks instead of branches: on a changing
    signal that choice changes about every other sample, which no branch
    predictor foresees. The scan of the six averages is worked as a tree of
    pairs, three steps deep instead of five. Where the processor has AVX2
    the same pass is compiled for it (its blends take one instruction); both
    kernels give the same bits. */
class LowLevelSmoother
{
public:
    /** Each smoother draws its dither seeds from a generator of its own,
        started where no other smoother's starts. */
    LowLevelSmoother() noexcept;

    /** The seeds drawn from the given generator (tests that need them known). */
    explicit LowLevelSmoother (DitherSeedGenerator seedsToUse) noexcept;

    /** The compiled forms of the pass: the processor's best is chosen at construction. */
    enum class Kernel { portable, avx2 };

    /** Uses the given kernel when this processor runs it; false (and no change) otherwise. */
    bool useKernel (Kernel kernel) noexcept;
    static bool canRun (Kernel kernel) noexcept;

    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }
    void setLevel (float newLevel) noexcept;
    float getLevel() const noexcept { return level; }

    /** The smoothing threshold T = L^9 (about -27.9 dBFS for L = 0.7). */
    double getThreshold() const noexcept { return threshold; }

    /** Forgets the signal and draws a new dither seed for every channel from
        the smoother's own generator: no lock, no shared state, so also for
        the audio thread. */
    void reset() noexcept;

    /** Forgets the signal (as reset does) but keeps the dither generators'
        states. */
    void clearHistory() noexcept;
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    static constexpr int maxChannels = 2;
    static constexpr double denormalLimit = 1.18e-23;
    static constexpr double antiDenormalScale = 1.18e-17;

private:
    struct ChannelState
    {
        double current = 0.0;
        std::array<double, 6> slopes {};
        double smoothing = 1.0;
        double hold = 2.0;
        std::uint32_t dither = 0;
    };

    using ChannelStates = std::array<ChannelState, maxChannels>;
    using BlockKernel = void (*) (ChannelStates&, float* const*, int numChannels, int numSamples, double threshold,
                                  double quietStep) noexcept;

    static void processPortable (ChannelStates&, float* const*, int, int, double, double) noexcept;
    static void processAvx2 (ChannelStates&, float* const*, int, int, double, double) noexcept;

    double sampleRate = 44100.0;
    DitherSeedGenerator seeds;
    ChannelStates channels {};
    float level = 0.0f;
    double threshold = 0.0;
    double quietStep = 0.0; // the smoothing factor's rise per unit of quiet input, 0.001 / T (0 while T is 0)
    BlockKernel blockKernel = nullptr;

    JUCE_LEAK_DETECTOR (LowLevelSmoother)
};
