#pragma once

#include "PreampNetworkKernel.h"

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
    static constexpr int maxDelaySamples = PreampNetworkState::maxDelaySamples;
    static constexpr int numUnits = PreampModelWeights::numUnits;

    PreampNetwork();

    /** Copies a set of weights (no allocation). */
    void setWeights (const PreampModelWeights& newWeights) noexcept;
    const PreampModelWeights& getWeights() const noexcept { return weights; }

    /** Sets the recurrent delay in samples (>= 1; limited to maxDelaySamples) and clears the state. */
    void prepare (float delaySamples) noexcept;
    float getDelaySamples() const noexcept { return delay; }

    /** Clears the state and the delayed states. */
    void reset() noexcept;

    /** Puts the network into a state it would hold after a long steady input:
        the fed-back state and every delayed state become (h, c). */
    void setSteadyState (const float* h, const float* c) noexcept;

    /** The state the next step reads. */
    const float* getHiddenState() const noexcept { return state.fed.h; }
    const float* getCellState() const noexcept { return state.fed.c; }

    /** One sample through the network; returns the dense layer's output. */
    float process (float sample, float gain) noexcept;

    /** numSamples samples, each with its gain input, through the network;
        the dense layer's outputs go to `outputs` (which may be `samples`). */
    void process (const float* samples, const float* gains, float* outputs, int numSamples) noexcept;

    /** The same, but what goes to `outputs` is each sample plus the
        network's output, through the high-pass. */
    void processAddingAndFiltering (const float* samples, const float* gains, float* outputs, int numSamples,
                                    TptHighPass& highPass) noexcept;

    /** Two networks that hold the same weights (the two channels of a model
        bank) over numSamples samples each, as processAddingAndFiltering on
        each; where the kernel can, both run in one pass that loads every
        weight once for the two. */
    static void processPairAddingAndFiltering (PreampNetwork& first, PreampNetwork& second, float* const samples[2],
                                               const float* const gains[2], int numSamples,
                                               TptHighPass& firstHighPass, TptHighPass& secondHighPass) noexcept;

    /** Chooses the kernel (the fastest one by default; tests compare them). */
    void setKernel (PreampNetworkKernel::Function newKernel) noexcept { kernel = newKernel; }
    PreampNetworkKernel::Function getKernel() const noexcept { return kernel; }

private:
    PreampModelWeights weights;
    PreampNetworkKernel::Weights kernelWeights;
    PreampNetworkKernel::Function kernel;
    PreampNetworkState state;
    float delay = 1.0f;
};
