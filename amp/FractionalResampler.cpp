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

    constexpr int vectorLength = 8;

#if defined(__GNUC__)
    /** Four floats in the target's vector registers (SSE2 on any x86-64, NEON on ARM). */
    typedef float Lanes __attribute__ ((vector_size (16)));

    inline Lanes loadLanes (const float* p) noexcept
    {
        Lanes v;
        __builtin_memcpy (&v, p, sizeof (v));
        return v;
    }

    /** The dot product of `count` (a multiple of vectorLength) taps and inputs. */
    inline float dot (const float* taps, const float* inputs, int count) noexcept
    {
        Lanes first {}, second {};
        for (int i = 0; i < count; i += vectorLength)
        {
            first += loadLanes (taps + i) * loadLanes (inputs + i);
            second += loadLanes (taps + i + 4) * loadLanes (inputs + i + 4);
        }
        const auto sum = first + second;
        return (sum[0] + sum[1]) + (sum[2] + sum[3]);
    }
#else
    inline float dot (const float* taps, const float* inputs, int count) noexcept
    {
        float sums[vectorLength] {};
        for (int i = 0; i < count; i += vectorLength)
            for (int k = 0; k < vectorLength; ++k)
                sums[k] += taps[i + k] * inputs[i + k];
        return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
    }
#endif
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
    rowLength = (numTaps + vectorLength - 1) / vectorLength * vectorLength;

    // Row r holds the taps for an output r / numRows of an input sample
    // after the input it is centred on; each row sums to exactly 1, so a
    // steady level passes unchanged whatever the phase.
    exactPhases = design.inputTicks <= maxExactPhases;
    const auto numRows = exactPhases ? static_cast<int> (design.inputTicks) : phasesPerSample + 1;
    const auto rowsPerSample = exactPhases ? static_cast<double> (design.inputTicks) : static_cast<double> (phasesPerSample);
    rows.assign (static_cast<size_t> (numRows * rowLength), 0.0f);
    for (int r = 0; r < numRows; ++r)
    {
        std::vector<double> row (static_cast<size_t> (numTaps));
        double sum = 0.0;
        for (int j = 0; j < numTaps; ++j)
        {
            const auto u = double (halfTaps - 1 - j) + double (r) / rowsPerSample;
            row[(size_t) j] = kernel (u, design.cutoff, design.halfWidth, design.kaiserBeta);
            sum += row[(size_t) j];
        }
        for (int j = 0; j < numTaps; ++j)
            rows[(size_t) (r * rowLength + j)] = static_cast<float> (row[(size_t) j] / sum);
    }

    centreStep = design.outputTicks / design.inputTicks;
    remainderStep = design.outputTicks % design.inputTicks;

    // Room for the padding taps to read past the newest input (times zero).
    history.assign (static_cast<size_t> (design.leadingZeros + numTaps + std::max (1, maxInputPerPush) + 1 + vectorLength + rowLength), 0.0f);
    reset();
}

void FractionalResampler::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    historyStart = 0;
    historyLength = design.leadingZeros;
    nextOutputTick = design.firstOutputTick;
    nextCentre = nextOutputTick / design.inputTicks;
    nextRemainder = nextOutputTick % design.inputTicks;
}

void FractionalResampler::makeRoom (int incoming) noexcept
{
    if (historyLength + incoming <= capacity())
        return;

    const auto firstNeeded = nextCentre - halfTaps + 1;
    const auto drop = static_cast<int> (std::clamp<std::int64_t> (firstNeeded - historyStart, 0, historyLength));
    std::memmove (history.data(), history.data() + drop, sizeof (float) * static_cast<size_t> (historyLength - drop));

    // What the padding taps read past the newest input must be plain zeros.
    std::fill (history.begin() + (historyLength - drop), history.begin() + historyLength, 0.0f);
    historyStart += drop;
    historyLength -= drop;
}

void FractionalResampler::push (const float* input, int numSamples) noexcept
{
    makeRoom (numSamples);
    const auto count = std::min (numSamples, capacity() - historyLength);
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
        output[i] = nextOutput();
        advance();
    }
    return count;
}

int FractionalResampler::skip (int maxSamples) noexcept
{
    const auto count = std::min (maxSamples, numReady());
    for (int i = 0; i < count; ++i)
        advance();
    return count;
}

void FractionalResampler::advance() noexcept
{
    nextOutputTick += design.outputTicks;
    nextCentre += centreStep;
    nextRemainder += remainderStep;
    if (nextRemainder >= design.inputTicks)
    {
        nextRemainder -= design.inputTicks;
        ++nextCentre;
    }
}

float FractionalResampler::nextOutput() const noexcept
{
    const auto* inputs = history.data() + (nextCentre - halfTaps + 1 - historyStart);
    if (exactPhases)
        return dot (rows.data() + nextRemainder * rowLength, inputs, rowLength);

    const auto scaled = nextRemainder * phasesPerSample;
    const auto phase = scaled / design.inputTicks;
    const auto fraction = static_cast<float> (double (scaled % design.inputTicks) / double (design.inputTicks));
    const auto* row = rows.data() + phase * rowLength;
    const auto atPhase = dot (row, inputs, rowLength);
    const auto atNextPhase = dot (row + rowLength, inputs, rowLength);
    return atPhase + fraction * (atNextPhase - atPhase);
}
