#include "PreampRestingStates.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int stretch = 32;              // samples between two looks at the state
    constexpr int longestSettling = 1 << 14; // samples: the models settle within a few hundred

    /** At rest: no value moved by more than about 16 units in the last place
        of full scale over a stretch (a few of the models end in a cycle of
        that size rather than in a fixed point). */
    bool isSteady (const float* before, const float* after, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            if (std::abs (after[i] - before[i]) > 2.0e-6f * std::max (1.0f, std::abs (after[i])))
                return false;
        return true;
    }
}

void PreampRestingStates::runUntilSteady (PreampNetwork& network, float gain) noexcept
{
    const float silence[stretch] {};
    float gains[stretch];
    float outputs[stretch];
    std::fill (std::begin (gains), std::end (gains), gain);

    State before;
    for (int done = 0; done < longestSettling; done += stretch)
    {
        std::copy (network.getHiddenState(), network.getHiddenState() + PreampNetwork::numUnits, before.h);
        std::copy (network.getCellState(), network.getCellState() + PreampNetwork::numUnits, before.c);
        network.process (silence, gains, outputs, stretch);

        if (isSteady (before.h, network.getHiddenState(), PreampNetwork::numUnits)
            && isSteady (before.c, network.getCellState(), PreampNetwork::numUnits))
            return;
    }
}

void PreampRestingStates::settle (const PreampModelWeights& weights) noexcept
{
    // Each step starts from the resting state of the step before, which is
    // close: only the first one settles from a cleared state.
    PreampNetwork network;
    network.setWeights (weights);
    network.prepare (1.0f);

    for (int step = 0; step <= numGainSteps; ++step)
    {
        runUntilSteady (network, static_cast<float> (step) / static_cast<float> (numGainSteps));
        auto& state = states[(size_t) step];
        std::copy (network.getHiddenState(), network.getHiddenState() + PreampNetwork::numUnits, state.h);
        std::copy (network.getCellState(), network.getCellState() + PreampNetwork::numUnits, state.c);
    }
    settled = true;
}

void PreampRestingStates::restore (PreampNetwork& network, float gain) const noexcept
{
    if (! settled || ! std::isfinite (gain))
    {
        network.reset();
        return;
    }

    const auto position = std::clamp (gain, 0.0f, 1.0f) * static_cast<float> (numGainSteps);
    const auto lower = std::min (static_cast<int> (position), numGainSteps - 1);
    const auto fraction = position - static_cast<float> (lower);
    const auto& a = states[(size_t) lower];
    const auto& b = states[(size_t) lower + 1];

    State mixed;
    for (int u = 0; u < PreampNetwork::numUnits; ++u)
    {
        mixed.h[u] = a.h[u] + fraction * (b.h[u] - a.h[u]);
        mixed.c[u] = a.c[u] + fraction * (b.c[u] - a.c[u]);
    }
    network.setSteadyState (mixed.h, mixed.c);
}
