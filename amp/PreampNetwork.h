#pragma once

#include "LstmStepKernel.h"

/** The preamp network for one channel: an LSTM of 32 units on [sample, gain]
    followed by a dense layer to one output, with sample-rate correction.

    Sample-rate correction: a network trained at 44.1 kHz runs at a higher
    rate fs by feeding its recurrent state back over a delay of
    D = fs / 44100 samples instead of one. For a fractional D the fed-back
    state (h and c) is the linear interpolation between the states of the two
    neighbouring whole delays: with m = ceil (D) and a = D - (m - 1) in (0, 1],
        state used at step n+1 = a * s[n - (m - 1)] + (1 - a) * s[n - (m - 2)]
    where s[k] is the state computed at step k. The layer's output (what the
    dense layer reads) is that same delayed state. At D = 1 this is the plain
    network.

    Everything is fixed-size: no allocation after construction.
*/
class PreampNetwork
{
public:
    /** The longest delay the state history holds (sample rates up to 16 x 44.1 kHz). */
    static constexpr int maxDelaySamples = 16;

    PreampNetwork();

    /** Copies a set of weights (no allocation). */
    void setWeights (const PreampModelWeights& newWeights) noexcept;
    const PreampModelWeights& getWeights() const noexcept { return weights; }

    /** Sets the recurrent delay in samples (>= 1; limited to maxDelaySamples) and clears the state. */
    void prepare (float delaySamples) noexcept;
    float getDelaySamples() const noexcept { return delay; }

    /** Clears the state and the delayed states. */
    void reset() noexcept;

    /** One sample through the network; returns the dense layer's output. */
    float process (float sample, float gain) noexcept;

    /** Chooses the kernels (the fastest ones by default; tests compare them). */
    void setKernels (LstmStepKernel::Function stepKernel, LstmStepKernel::DenseFunction denseKernel) noexcept
    {
        step = stepKernel;
        dense = denseKernel;
    }

private:
    static constexpr int numUnits = PreampModelWeights::numUnits;

    struct State
    {
        alignas (32) float h[numUnits] {};
        alignas (32) float c[numUnits] {};
    };

    void feedBackDelayedState() noexcept;

    PreampModelWeights weights;
    LstmStepKernel::Function step;
    LstmStepKernel::DenseFunction dense;
    State state;
    State history[maxDelaySamples];
    int historyLength = 1;      // m = ceil (D): states kept, newest at writeIndex
    int writeIndex = 0;
    float olderWeight = 1.0f;   // a: weight of s[n - (m - 1)]
    float delay = 1.0f;
};
