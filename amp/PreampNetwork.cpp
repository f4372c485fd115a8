#include "PreampNetwork.h"

#include <algorithm>
#include <cmath>

PreampNetwork::PreampNetwork()
    : step (LstmStepKernel::best()), dense (LstmStepKernel::bestDense())
{
}

void PreampNetwork::setWeights (const PreampModelWeights& newWeights) noexcept
{
    weights = newWeights;
}

void PreampNetwork::prepare (float delaySamples) noexcept
{
    delay = std::clamp (delaySamples, 1.0f, static_cast<float> (maxDelaySamples));
    historyLength = static_cast<int> (std::ceil (delay));
    olderWeight = delay - static_cast<float> (historyLength - 1);
    reset();
}

void PreampNetwork::reset() noexcept
{
    state = {};
    std::fill (std::begin (history), std::end (history), State {});
    writeIndex = 0;
}

float PreampNetwork::process (float sample, float gain) noexcept
{
    step (weights, sample, gain, state.h, state.c);

    if (historyLength > 1 || olderWeight < 1.0f)
        feedBackDelayedState();

    return dense (weights, state.h);
}

void PreampNetwork::feedBackDelayedState() noexcept
{
    writeIndex = (writeIndex + 1) % historyLength;
    history[writeIndex] = state;

    // The oldest kept state is s[n - (m - 1)], the next one s[n - (m - 2)].
    const auto& older = history[(writeIndex + 1) % historyLength];
    const auto& newer = history[(writeIndex + 2) % historyLength];
    const auto a = olderWeight;
    const auto b = 1.0f - olderWeight;
    for (int u = 0; u < numUnits; ++u)
    {
        state.h[u] = a * older.h[u] + b * newer.h[u];
        state.c[u] = a * older.c[u] + b * newer.c[u];
    }
}
