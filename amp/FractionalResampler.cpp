#include "FractionalResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    /** The modified Bessel function of the first kind, order 0, by its power series. */
    double besselI0 (double x) noexcept
    {
        const auto quarterSquare = 0.25 * x * x;
        double term = 1.0, sum = 1.0;
        for (int k = 1; k < 200 && term > 1.0e-17 * sum; ++k)
        {
            term *= quarterSquare / (double (k) * double (k));
            sum += term;
        }
        return sum;
    }

    /** Two dot products of `count` taps over the same inputs, with eight
        partial sums each so the additions do not form one long chain. */
    void dotTwo (const float* first, const float* second, const float* inputs, int count, float& a, float& b) noexcept
    {
        constexpr int lanes = 8;
        float sumsA[lanes] {}, sumsB[lanes] {};
        int i = 0;
        for (; i + lanes <= count; i += lanes)
            for (int k = 0; k < lanes; ++k)
            {
                sumsA[k] += first[i + k] * inputs[i + k];
                sumsB[k] += second[i + k] * inputs[i + k];
            }
        for (; i < count; ++i)
        {
            sumsA[0] += first[i] * inputs[i];
            sumsB[0] += second[i] * inputs[i];
        }
        a = ((sumsA[0] + sumsA[1]) + (sumsA[2] + sumsA[3])) + ((sumsA[4] + sumsA[5]) + (sumsA[6] + sumsA[7]));
        b = ((sumsB[0] + sumsB[1]) + (sumsB[2] + sumsB[3])) + ((sumsB[4] + sumsB[5]) + (sumsB[6] + sumsB[7]));
    }
}

double FractionalResampler::kernel (double u, double cutoff, double halfWidth, double kaiserBeta) noexcept
{
    if (std::abs (u) >= halfWidth)
        return 0.0;

    const auto x = 2.0 * cutoff * u;
    const auto sinc = x == 0.0 ? 1.0 : std::sin (pi * x) / (pi * x);
    const auto ratio = u / halfWidth;
    const auto window = besselI0 (kaiserBeta * std::sqrt (1.0 - ratio * ratio)) / besselI0 (kaiserBeta);
    return 2.0 * cutoff * sinc * window;
}

void FractionalResampler::prepare (const Design& newDesign, int maxInputPerPush)
{
    design = newDesign;
    halfTaps = std::max (1, static_cast<int> (std::ceil (design.halfWidth)));
    numTaps = 2 * halfTaps;

    // Row p holds the taps for an output p / phasesPerSample of an input
    // sample after the input it is centred on; each row sums to exactly 1, so
    // a steady level passes unchanged whatever the phase.
    phases.assign (static_cast<size_t> ((phasesPerSample + 1) * numTaps), 0.0f);
    for (int p = 0; p <= phasesPerSample; ++p)
    {
        std::vector<double> row (static_cast<size_t> (numTaps));
        double sum = 0.0;
        for (int j = 0; j < numTaps; ++j)
        {
            const auto u = double (halfTaps - 1 - j) + double (p) / phasesPerSample;
            row[(size_t) j] = kernel (u, design.cutoff, design.halfWidth, design.kaiserBeta);
            sum += row[(size_t) j];
        }
        for (int j = 0; j < numTaps; ++j)
            phases[(size_t) (p * numTaps + j)] = static_cast<float> (row[(size_t) j] / sum);
    }

    history.assign (static_cast<size_t> (design.leadingZeros + numTaps + std::max (1, maxInputPerPush) + 1), 0.0f);
    reset();
}

void FractionalResampler::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    historyStart = 0;
    historyLength = design.leadingZeros;
    nextOutputTick = design.firstOutputTick;
}

void FractionalResampler::makeRoom (int incoming) noexcept
{
    const auto capacity = static_cast<int> (history.size());
    if (historyLength + incoming <= capacity)
        return;

    const auto firstNeeded = nextOutputTick / design.inputTicks - halfTaps + 1;
    const auto drop = static_cast<int> (std::clamp<std::int64_t> (firstNeeded - historyStart, 0, historyLength));
    std::memmove (history.data(), history.data() + drop, sizeof (float) * static_cast<size_t> (historyLength - drop));
    historyStart += drop;
    historyLength -= drop;
}

void FractionalResampler::push (const float* input, int numSamples) noexcept
{
    makeRoom (numSamples);
    const auto count = std::min (numSamples, static_cast<int> (history.size()) - historyLength);
    std::copy (input, input + count, history.begin() + historyLength);
    historyLength += count;
}

int FractionalResampler::numReady() const noexcept
{
    const auto inputCount = historyStart + historyLength;
    const auto limit = (inputCount - halfTaps) * design.inputTicks;
    if (nextOutputTick >= limit)
        return 0;
    return static_cast<int> ((limit - nextOutputTick + design.outputTicks - 1) / design.outputTicks);
}

int FractionalResampler::pull (float* output, int maxSamples) noexcept
{
    const auto count = std::min (maxSamples, numReady());
    for (int i = 0; i < count; ++i)
    {
        output[i] = outputAt (nextOutputTick);
        nextOutputTick += design.outputTicks;
    }
    return count;
}

int FractionalResampler::skip (int maxSamples) noexcept
{
    const auto count = std::min (maxSamples, numReady());
    nextOutputTick += count * design.outputTicks;
    return count;
}

float FractionalResampler::outputAt (std::int64_t tick) const noexcept
{
    const auto centre = tick / design.inputTicks;
    const auto remainder = tick % design.inputTicks;
    const auto firstTap = centre - halfTaps + 1;

    const auto scaled = remainder * phasesPerSample;
    const auto phase = static_cast<int> (scaled / design.inputTicks);
    const auto fraction = static_cast<float> (double (scaled % design.inputTicks) / double (design.inputTicks));

    const auto* inputs = history.data() + (firstTap - historyStart);
    const auto* row = phases.data() + phase * numTaps;
    float atPhase = 0.0f, atNextPhase = 0.0f;
    dotTwo (row, row + numTaps, inputs, numTaps, atPhase, atNextPhase);
    return atPhase + fraction * (atNextPhase - atPhase);
}
