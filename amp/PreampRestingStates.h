#pragma once

#include "PreampNetwork.h"

#include <array>

/** The states a preamp network settles into on silence, for gain inputs from
    0 to 1 in steps of 0.01 (the gain knob's steps), found once when a model is
    loaded.

    A cleared network is far from where silence leaves it: its output still
    moves by tenths for hundreds of samples, which the first note after a reset
    would carry as a click. Restored to its resting state instead, the network
    starts where a long silence would have left it. The resting state does not
    depend on the sample-rate correction (a steady state is the same whatever
    the delay it is fed back over), so one table serves every rate.
*/
class PreampRestingStates
{
public:
    static constexpr int numGainSteps = 100;

    PreampRestingStates() = default;

    /** Runs the network on silence until its state stops moving, for every
        gain step. Takes a few milliseconds: never on the audio thread. */
    void settle (const PreampModelWeights& weights) noexcept;

    bool isSettled() const noexcept { return settled; }

    /** Puts the network into the resting state for the gain (interpolated
        between the neighbouring steps). No allocation. */
    void restore (PreampNetwork& network, float gain) const noexcept;

private:
    struct State
    {
        float h[PreampNetwork::numUnits] {};
        float c[PreampNetwork::numUnits] {};
    };

    static void runUntilSteady (PreampNetwork& network, float gain) noexcept;

    std::array<State, numGainSteps + 1> states {};
    bool settled = false;
};
