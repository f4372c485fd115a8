#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

/** A per-sample smoother in front of the gate's detection that quietens
    low-level noise: while the input stays below a threshold T, each sample is
    replaced by the previous one plus a smoothed slope. After a sample louder
    than T the input passes unchanged for 1000 samples, then blends back into the
    smoothed signal over the next 1000. Tiny inputs are replaced by
    anti-denormal noise and every output carries a dither far below the signal. */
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
        double previous = 0.0;
        std::array<double, 6> slopes {};
        double smoothing = 1.0;
        double hold = 2.0;
        std::uint32_t dither = 0;
    };

    float processSample (ChannelState& state, float input, double threshold, double quietStep, double& previousSlope) noexcept;
    static double selectSlope (const std::array<double, 6>& slopes) noexcept;
    static double addDither (double x, std::uint32_t& ditherState) noexcept;
    static int binaryExponent (float x) noexcept;

    double sampleRate = 44100.0;
    std::array<ChannelState, maxChannels> channels {};
    float level = 0.0f;

    JUCE_LEAK_DETECTOR (LowLevelSmoother)
};
