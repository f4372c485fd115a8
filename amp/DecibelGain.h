#pragma once

#include <juce_dsp/juce_dsp.h>

/** The chain's decibel gains: -100 dB or below is silence (a factor of 0). */

/** 10^(dB/20) above -100 dB, otherwise 0. */
float decibelsToGainFactor (float decibels) noexcept;

/** Multiplies every channel by a linear ramp from the previous gain to the target
    over the whole buffer, then remembers the target as the previous gain. */
void applyGainRampDecibels (juce::AudioBuffer<float>& buffer, float targetDb, float& previousDb) noexcept;

/** Multiplies every channel of the block by the gain. */
void applyGainDecibels (const juce::dsp::AudioBlock<float>& block, float decibels) noexcept;

/** The largest magnitude among the first numSamples of one channel: what
    getMagnitude gives, for short blocks in a plain loop without its set-up,
    which costs more than such a loop. */
float peakMagnitude (const juce::AudioBuffer<float>& buffer, int channel, int numSamples) noexcept;
