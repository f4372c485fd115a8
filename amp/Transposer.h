#pragma once

#include "BungeePitchShifter.h"
#include "PerChannelFilter.h"

/** Shifts the input by whole semitones before the amp: the pitch shifter, then
    two high-pass filters that remove the low rumble shifting can add. The input
    stage prepares the parts; the chain runs them only while the transpose is
    not 0, and lets the shifter empty itself in the blocks after. */
class Transposer : public juce::dsp::ProcessorBase
{
public:
    Transposer() = default;
    ~Transposer() override = default;

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}

    /** Clears both filter states; the pitch shifter's stream carries on. */
    void reset() override;

    /** Prepares the two high-pass filters (Q 0.7 at 30 Hz, kept under Nyquist). */
    void prepareFilters (const juce::dsp::ProcessSpec& spec);

    /** The full transposer in a block: pitch shifter, first high-pass, second high-pass. */
    void processBlock (juce::AudioBuffer<float>& buffer) noexcept;

    /** Drops the audio queued before a pause, so that it is not replayed. */
    void restartStream() noexcept;

    /** A block the transposer sits out: the pitch shifter empties itself of
        what it played, at most at the pace it plays. */
    void idle (int numFrames) noexcept;

    /** 2^(semitones / 12), in single precision. */
    static float ratioForSemitones (int semitones) noexcept;

    static constexpr float highPassFrequencyHz = 30.0f;
    static constexpr float highPassQ = 0.7f;

    double sampleRate = 44100.0;
    BungeePitchShifter pitchShifter;
    PerChannelFilter highPass1;
    PerChannelFilter highPass2;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Transposer)
};
