/*
 * Runs one channel's preamp network by handing runs of samples to a kernel function chosen at
 * construction. It keeps the unscaled model weights, their scaled copy for the kernel, and the
 * recurrent state with its delay history. setWeights keeps the two weight copies in step, and
 * prepare sets the delay and clears the state. The process methods differ only in whether a
 * high-pass is passed to the kernel. The pair method runs two channels in one kernel pass when it
 * can.
 */
#include "PreampNetwork.h"

#include <algorithm>
#include <cmath>

PreampNetwork::PreampNetwork() : kernel (PreampNetworkKernel::best())
{
}

void PreampNetwork::setWeights (const PreampModelWeights& newWeights) noexcept
{
    weights = newWeights;
    // Kernels read only the scaled copy, so both copies must change together; the unscaled one is
    // kept for getWeights.
    kernelWeights.set (newWeights);
}

void PreampNetwork::prepare (float delaySamples) noexcept
{
    // For 96 kHz, D = 96000 / 44100 ≈ 2.177: m = 3 and olderWeight = 2.177 - 2 ≈ 0.177. For D = 1,
    // m = 1 and olderWeight = 1.
    delay = std::clamp (delaySamples, 1.0f, static_cast<float> (maxDelaySamples));
    state.historyLength = static_cast<int> (std::ceil (delay));
    state.olderWeight = delay - static_cast<float> (state.historyLength - 1);
    // The history length has changed, so earlier entries no longer line up and are cleared.
    reset();
}

void PreampNetwork::reset() noexcept
{
    state.fed = {};
    std::fill (std::begin (state.history), std::end (state.history), PreampNetworkState::Cell {});
    state.writeIndex = 0;
}

void PreampNetwork::setSteadyState (const float* h, const float* c) noexcept
{
    // h and c must each hold numUnits floats.
    std::copy (h, h + numUnits, state.fed.h);
    std::copy (c, c + numUnits, state.fed.c);
    // Every delayed cell gets the same state, so interpolation returns it unchanged.
    std::fill (std::begin (state.history), std::end (state.history), state.fed);
    state.writeIndex = 0;
}

float PreampNetwork::process (float sample, float gain) noexcept
{
    float output = 0.0f;
    // A null high-pass makes the kernel write the dense output y itself.
    kernel (kernelWeights, state, &sample, &gain, &output, 1, nullptr);
    return output;
}

void PreampNetwork::process (const float* samples, const float* gains, float* outputs, int numSamples) noexcept
{
    if (numSamples > 0)
        kernel (kernelWeights, state, samples, gains, outputs, numSamples, nullptr);
}

void PreampNetwork::processAddingAndFiltering (const float* samples, const float* gains, float* outputs, int numSamples,
                                               TptHighPass& highPass) noexcept
{
    if (numSamples > 0)
        kernel (kernelWeights, state, samples, gains, outputs, numSamples, &highPass);
}

void PreampNetwork::processPairAddingAndFiltering (PreampNetwork& first, PreampNetwork& second, float* const samples[2],
                                                   const float* const gains[2], int numSamples,
                                                   TptHighPass& firstHighPass, TptHighPass& secondHighPass) noexcept
{
    if (numSamples <= 0)
        return;

    // Both networks must use the same kernel, and that kernel must have a pair form.
    const auto pair = first.kernel == second.kernel ? PreampNetworkKernel::pairKernelFor (first.kernel) : nullptr;
    // With no pair kernel or with different delays, each channel runs alone, in place, with its
    // own high-pass.
    if (pair == nullptr || first.delay != second.delay)
    {
        first.processAddingAndFiltering (samples[0], gains[0], samples[0], numSamples, firstHighPass);
        second.processAddingAndFiltering (samples[1], gains[1], samples[1], numSamples, secondHighPass);
        return;
    }

    PreampNetworkState* const states[2] = { &first.state, &second.state };
    const float* const inputs[2] = { samples[0], samples[1] };
    TptHighPass* const highPasses[2] = { &firstHighPass, &secondHighPass };
    // Only first's weights are passed, so second must hold the same weights.
    pair (first.kernelWeights, states, inputs, gains, samples, numSamples, highPasses);
}
