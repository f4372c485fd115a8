#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A gain in decibels that moves to each new value over a fixed time,
    whatever the host's block size: a step of the knob, or automation, is
    heard as a short linear ramp of the gain factor, never as a jump at a
    block's edge. A new value during a ramp starts a new ramp from where the
    gain stands. At rest the gain multiplies plainly. -100 dB or below is
    silence (a factor of 0). */
class GainRamp
{
public:
    /** Starts at rest at the given gain: by default silent, so that the
        first block after the first preparation fades in. */
    explicit GainRamp (float startingDb = -100.0f) noexcept;

    /** The ramp's length in samples at this rate; keeps where the gain stands. */
    void prepare (double sampleRate) noexcept;

    /** Multiplies every channel by the gain on its way to targetDb. */
    void apply (juce::AudioBuffer<float>& buffer, float targetDb) noexcept;

    float getCurrentGain() const noexcept { return gain; }
    bool isRamping() const noexcept { return position < rampLength; }

    static constexpr double rampSeconds = 0.01;

private:
    void startRampTo (float targetDb) noexcept;

    float gainAt (int position) const noexcept;

    float targetDb;
    float gain;
    float startGain;
    float targetGain;
    int rampLength = 441;
    int position = rampLength; // samples of the ramp done
};
