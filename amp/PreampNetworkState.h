#pragma once

#include "PreampModelWeights.h"

/** The running state of one preamp network, laid out for the kernels.

    `h` and `c` are the state the next step reads (and the dense layer's input).
    Without sample-rate correction that is simply the last state computed. With
    a recurrent delay D > 1 the last m = ceil (D) computed states are kept in
    the history ring (newest at writeIndex) and the state fed back is
        olderWeight * s[n - (m - 1)] + (1 - olderWeight) * s[n - (m - 2)].
*/
struct PreampNetworkState
{
    static constexpr int numUnits = PreampModelWeights::numUnits;

    /** The longest delay the history holds (sample rates up to 16 x 44.1 kHz). */
    static constexpr int maxDelaySamples = 16;

    /** One state of the LSTM layer. */
    struct Cell
    {
        alignas (64) float h[numUnits] {};
        alignas (64) float c[numUnits] {};
    };

    Cell fed;
    Cell history[maxDelaySamples];
    int historyLength = 1;
    int writeIndex = 0;
    float olderWeight = 1.0f;

    /** False at D = 1, where the state fed back is the last one computed. */
    bool usesHistory() const noexcept { return historyLength > 1 || olderWeight < 1.0f; }

    /** Index after `index` in the ring. */
    int nextIndex (int index) const noexcept { return index + 1 == historyLength ? 0 : index + 1; }
};
