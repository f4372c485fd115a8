#include "LowLevelSmoother.h"

#include <cmath>
#include <cstdlib>

double LowLevelSmoother::getThreshold() const noexcept
{
    return std::pow ((double) level, 9.0);
}

void LowLevelSmoother::reset() noexcept
{
    for (auto& state : channels)
    {
        state.current = 0.0;
        state.previous = 0.0;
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

void LowLevelSmoother::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto threshold = getThreshold();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), maxChannels);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& state = channels[(size_t) channel];
        auto* samples = buffer.getWritePointer (channel);
        double previousSlope = 0.0;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = processSample (state, samples[i], threshold, previousSlope);
    }
}

double LowLevelSmoother::selectSlope (const std::array<double, 6>& h) noexcept
{
    // Averages of the newest 1 to 6 slopes; the smallest two in magnitude are kept.
    const double averages[] = { h[0],
                                (h[0] + h[1]) / 2.0,
                                (h[0] + h[1] + h[2]) / 3.0,
                                (h[0] + h[1] + h[2] + h[3]) / 4.0,
                                (h[0] + h[1] + h[2] + h[3] + h[4]) / 5.0,
                                (h[0] + h[1] + h[2] + h[3] + h[4] + h[5]) / 6.0 };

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

double LowLevelSmoother::addDither (double x, std::uint32_t& s) noexcept
{
    int exponent = 0;
    std::frexp ((float) x, &exponent);

    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;

    // A dither about 145 dB under the sample's own magnitude.
    return x + std::ldexp (1.0, exponent + 62) * ((double) s - 2147483647.0) * 5.5e-36;
}

float LowLevelSmoother::processSample (ChannelState& state, float input, double threshold, double& previousSlope) noexcept
{
    auto x = (double) input;

    if (std::abs (x) < denormalLimit)
        x = (double) state.dither * antiDenormalScale;

    state.previous = state.current;
    state.current = x;

    auto& h = state.slopes;
    for (size_t k = h.size() - 1; k > 0; --k)
        h[k] = h[k - 1];
    h[0] = state.current - state.previous;

    const auto u = selectSlope (h);

    if (state.hold > 0.0)
        state.hold -= 0.001;

    if (std::abs (x) > threshold)
    {
        state.smoothing = 1.0;
        state.hold = 2.0;
    }
    else
    {
        state.smoothing *= 0.999;
        if (threshold > 0.0)
            state.smoothing += 0.001 * std::abs (x) / threshold;
    }

    if (! (std::abs (u) > threshold) && ! (std::abs (previousSlope) > threshold))
        state.current = state.smoothing * u + state.previous;

    previousSlope = u;

    if (state.hold < 1.0)
        x = (1.0 - state.hold) * state.current + state.hold * x;

    return (float) addDither (x, state.dither);
}
