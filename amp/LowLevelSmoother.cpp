#include "LowLevelSmoother.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

double LowLevelSmoother::getThreshold() const noexcept
{
    return std::pow ((double) level, 9.0);
}

void LowLevelSmoother::reset() noexcept
{
    for (auto& state : channels)
    {
        state.current = 0.0;
        state.slopes.fill (0.0);
        state.smoothing = 1.0;
        state.hold = 2.0;

        // Seeded from the runtime's generator: the first non-zero r gives 2^32 - r.
        int r = 0;
        while (r == 0)
            r = std::rand();

        state.dither = std::uint32_t (0) - static_cast<std::uint32_t> (r);
    }
}

void LowLevelSmoother::clearHistory() noexcept
{
    for (auto& state : channels)
    {
        const auto dither = state.dither;
        state = ChannelState {};
        state.dither = dither;
    }
}

forcedinline double LowLevelSmoother::selectSlope (const std::array<double, 6>& h) noexcept
{
    // Averages of the newest 1 to 6 slopes; the smallest two in magnitude are
    // kept. The sums of the older slopes are taken first and the newest slope
    // added last (it is the one that waits for the previous sample), and the
    // divisions are multiplications by the reciprocals: the same averages to
    // a unit in the last place of a double.
    const auto older2 = h[1];
    const auto older3 = older2 + h[2];
    const auto older4 = older3 + h[3];
    const auto older5 = older4 + h[4];
    const auto older6 = older5 + h[5];
    const double averages[] = { h[0], (h[0] + older2) * 0.5, (h[0] + older3) * (1.0 / 3.0), (h[0] + older4) * 0.25,
                                 (h[0] + older5) * 0.2, (h[0] + older6) * (1.0 / 6.0) };

    auto best = averages[0];
    auto second = averages[0];

    if (std::abs (best) > std::abs (averages[5]))
        best = averages[5];

    for (int k : { 4, 3, 2, 1 })
    {
        if (std::abs (best) > std::abs (averages[k]))
        {
            second = best;
            best = averages[k];
        }
    }

    return (best + second) * 0.5;
}

void LowLevelSmoother::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto threshold = getThreshold();
    const auto quietStep = threshold > 0.0 ? 0.001 / threshold : 0.0;
    const auto numChannels = juce::jmin (buffer.getNumChannels(), maxChannels);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& state = channels[(size_t) channel];
        auto* samples = buffer.getWritePointer (channel);
        double previousSlope = 0.0;

        for (int start = 0; start < buffer.getNumSamples(); start += chunkSize)
            processChunk (state, samples + start, juce::jmin (chunkSize, buffer.getNumSamples() - start), threshold,
                          quietStep, previousSlope);
    }
}

void LowLevelSmoother::processChunk (ChannelState& state, float* samples, int numSamples, double threshold,
                                     double quietStep, double& previousSlope) noexcept
{
    Chunk chunk;
    followInput (state, samples, numSamples, threshold, quietStep, chunk);
    smoothSlopes (state, numSamples, threshold, previousSlope, chunk);

    // The hold's blend and the dither: nothing here waits on the sample before.
    for (int i = 0; i < numSamples; ++i)
    {
        auto x = chunk.inputs[i];
        const auto hold = chunk.holds[i];
        if (hold < 1.0)
            x = (1.0 - hold) * chunk.currents[i] + hold * x;

        samples[i] = (float) ditherWith (x, chunk.dithers[i]);
    }
}

void LowLevelSmoother::followInput (ChannelState& state, const float* samples, int numSamples, double threshold,
                                    double quietStep, Chunk& chunk) noexcept
{
    // What depends on the input alone: the anti-denormal noise, the dither's
    // generator, the smoothing factor and the hold counter.
    auto dither = state.dither;
    auto smoothing = state.smoothing;
    auto hold = state.hold;

    for (int i = 0; i < numSamples; ++i)
    {
        auto x = (double) samples[i];
        if (std::abs (x) < denormalLimit)
            x = (double) dither * antiDenormalScale;

        dither ^= dither << 13;
        dither ^= dither >> 17;
        dither ^= dither << 5;

        if (hold > 0.0)
            hold -= 0.001;

        if (std::abs (x) > threshold)
        {
            smoothing = 1.0;
            hold = 2.0;
        }
        else
        {
            // + 0.001 |x| / T, with 0.001 / T worked out once per block (0 when T is 0).
            smoothing *= 0.999;
            smoothing += quietStep * std::abs (x);
        }

        chunk.inputs[i] = x;
        chunk.dithers[i] = dither;
        chunk.smoothings[i] = smoothing;
        chunk.holds[i] = hold;
    }

    state.dither = dither;
    state.smoothing = smoothing;
    state.hold = hold;
}

void LowLevelSmoother::smoothSlopes (ChannelState& state, int numSamples, double threshold, double& previousSlope,
                                     Chunk& chunk) noexcept
{
    // The one chain of steps that waits on the sample before: the newest
    // slope, the smoothed slope chosen from it, and the smoothed sample.
    auto h = state.slopes;
    auto current = state.current;
    auto uPrevious = previousSlope;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto previous = current;
        current = chunk.inputs[i];

        for (size_t k = h.size() - 1; k > 0; --k)
            h[k] = h[k - 1];
        h[0] = current - previous;

        const auto u = selectSlope (h);

        if (! (std::abs (u) > threshold) && ! (std::abs (uPrevious) > threshold))
            current = chunk.smoothings[i] * u + previous;

        uPrevious = u;
        chunk.currents[i] = current;
    }

    state.slopes = h;
    state.current = current;
    previousSlope = uPrevious;
}

int LowLevelSmoother::binaryExponent (float x) noexcept
{
    // frexp's exponent, read from the bits for every normal number.
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    const auto biased = static_cast<int> ((bits >> 23) & 0xffu);
    if (biased != 0 && biased != 0xff)
        return biased - 126;

    int exponent = 0;
    std::frexp (x, &exponent);
    return exponent;
}

double LowLevelSmoother::ditherWith (double x, std::uint32_t s) noexcept
{
    const auto exponent = binaryExponent ((float) x);

    // 2^(exponent + 62), built in the bits (exponent + 62 lies in 62 - 149 .. 62 + 128, always a normal double).
    const auto power = static_cast<std::uint64_t> (exponent + 62 + 1023) << 52;
    double scale;
    std::memcpy (&scale, &power, sizeof (scale));

    // A dither about 145 dB under the sample's own magnitude.
    return x + scale * ((double) s - 2147483647.0) * 5.5e-36;
}

