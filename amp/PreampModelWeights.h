#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The weights of the preamp network: an LSTM layer of 32 units on the two
    inputs [sample, gain], then a dense layer from the 32 units to one output.

    The layout is the one of the model text (Keras order): the kernels have one
    row per input and 128 columns, the four gates of the 32 units in the order
    input, forget, cell, output; the LSTM has a single bias per gate column.

    Fixed-size arrays, so a set of weights can be copied on the audio thread.
*/
struct PreampModelWeights
{
    static constexpr int numInputs = 2;
    static constexpr int numUnits = 32;
    static constexpr int numGateColumns = 4 * numUnits;

    alignas (64) std::array<float, numInputs * numGateColumns> inputKernel {};
    alignas (64) std::array<float, numUnits * numGateColumns> recurrentKernel {};
    alignas (64) std::array<float, numGateColumns> bias {};
    alignas (64) std::array<float, numUnits> denseKernel {};
    float denseBias = 0.0f;

    /** Reads a model text (JSON). On success fills `weights`; on failure
        returns a message that says what does not match and leaves `weights`
        untouched. Allocates: never call it on the audio thread. */
    static juce::Result parse (const char* text, size_t numBytes, PreampModelWeights& weights);
};
