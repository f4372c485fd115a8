#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

/** A per-sample smoother in front of the gate's detection that quietens
    low-level noise: while the input stays below a threshold T, each sample is
    replaced by the previous one plus a smoothed slope. After a sample louder
    than T the input passes unchanged for 1000 samples, then blends back into the
    smoothed signal over the next 1000. Tiny inputs are replaced by
    anti-denormal noise and every output carries a dither far below the signal.

    A block is worked in chunks, each in three passes: what follows from the
    input alone (the anti-denormal noise, the dither's generator, the
    smoothing factor and the hold), then the one chain of steps that waits on
    the sample before (the slopes and the smoothed sample), then the hold's
    blend and the dither. Each sample sees the same operations as in a
    single pass. */
class LowLevelSmoother
{
public:
    LowLevelSmoother() = default;

    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }
    void setLevel (float newLevel) noexcept { level = newLevel; }
    float getLevel() const noexcept { return level; }

    /** The smoothing threshold T = L^9 (about -27.9 dBFS for L = 0.7). */
    double getThreshold() const noexcept;

    void reset() noexcept;

    /** Forgets the signal (as reset does) but keeps the dither generators'
        states: for the audio thread, where the runtime's generator, which
        locks, must not be called. */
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

    static constexpr int chunkSize = 64;

    /** One chunk's values between the passes. */
    struct Chunk
    {
        double inputs[chunkSize];
        double smoothings[chunkSize];
        double holds[chunkSize];
        double currents[chunkSize];
        std::uint32_t dithers[chunkSize];
    };

    void processChunk (ChannelState& state, float* samples, int numSamples, double threshold, double quietStep,
                       double& previousSlope) noexcept;
    static void followInput (ChannelState& state, const float* samples, int numSamples, double threshold,
                             double quietStep, Chunk& chunk) noexcept;
    static void smoothSlopes (ChannelState& state, int numSamples, double threshold, double& previousSlope,
                              Chunk& chunk) noexcept;
    static forcedinline double selectSlope (const std::array<double, 6>& slopes) noexcept;
    /** x plus the dither drawn from generator state s (already advanced for this sample). */
    static double ditherWith (double x, std::uint32_t s) noexcept;
    static int binaryExponent (float x) noexcept;

    double sampleRate = 44100.0;
    std::array<ChannelState, maxChannels> channels {};
    float level = 0.0f;

    JUCE_LEAK_DETECTOR (LowLevelSmoother)
};
