#pragma once

#include <juce_dsp/juce_dsp.h>

/** Switches a stage of the chain in and out over a short crossfade, so that a
    switch does not click.

    Each block the chain asks whether the stage runs: while it is on, and also
    while it fades out after being switched off. A stage switched on from fully
    off must start from a clean state (startsFresh): nothing it heard before it
    was switched off may be heard again. During a fade the chain keeps a copy of
    the stage's input (keepInput) and, after the stage, mixes it with the
    stage's output (mixWithInput), the stage's share moving towards 1 (on) or
    0 (off) along a raised cosine over fadeSeconds, whatever the block size. A
    switch back during a fade turns the fade round where it is. Nothing is
    allocated after prepare(). */
class StageSwitchFade
{
public:
    /** Room for the input copy; the stage starts settled on or off, without a fade. Allocates. */
    void prepare (const juce::dsp::ProcessSpec& spec, bool isOn);

    /** Ends a fade where the switch stands. */
    void reset() noexcept;

    /** Called once at the start of every block with the switch's state;
        true when the stage runs in this block. */
    bool beginBlock (bool isOn, int numSamples) noexcept;

    /** True in the block where the stage was switched on from fully off. */
    bool startsFresh() const noexcept { return freshStart; }

    bool isFading() const noexcept { return share != target; }

    /** Copies the stage's input when the block fades (nothing otherwise). */
    void keepInput (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** Mixes the kept input with the stage's output in place (nothing unless the block fades). */
    void mixWithInput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** A copy of the block's first numSamples samples in the room kept for the
        input, for a stage that listens while it is off. No allocation. */
    juce::dsp::AudioBlock<float> copyOf (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    static constexpr double fadeSeconds = 0.01;

private:
    static float raisedCosine (float progress) noexcept;

    juce::AudioBuffer<float> input;
    float share = 0.0f;
    float target = 0.0f;
    float step = 1.0f;
    bool freshStart = false;
    bool fadingThisBlock = false;
};
