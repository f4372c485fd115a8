#include "ModelRateConverter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

void ModelRateConverter::prepare (double hostRate, int maximumHostBlock)
{
    const auto host = std::max<std::int64_t> (1, std::llround (hostRate));
    const auto model = static_cast<std::int64_t> (modelRate);
    active = host != model;
    shortfalls = 0;
    maximumHostBlock = std::max (1, maximumHostBlock);

    if (! active)
    {
        latencySamples = 0;
        maximumModelSamples = maximumHostBlock;
        return;
    }

    // Host sample i sits at tick i * m, model sample k at tick k * h.
    const auto divisor = std::gcd (host, model);
    const auto h = host / divisor;
    const auto m = model / divisor;
    const auto lowerRate = static_cast<double> (std::min (host, model));

    FractionalResampler::Design there;
    there.inputTicks = m;
    there.outputTicks = h;
    there.cutoff = cutoffOfLowerRate * lowerRate / static_cast<double> (host);
    there.halfWidth = halfWidthAtLowerRate * static_cast<double> (host) / lowerRate;
    there.kaiserBeta = kaiserBeta;
    const auto thereHalfTaps = static_cast<std::int64_t> (std::ceil (there.halfWidth));
    there.leadingZeros = static_cast<int> (thereHalfTaps);
    there.firstOutputTick = thereHalfTaps * m; // model sample 0 on host sample 0

    FractionalResampler::Design back;
    back.inputTicks = h;
    back.outputTicks = m;
    back.cutoff = cutoffOfLowerRate * lowerRate / static_cast<double> (model);
    back.halfWidth = halfWidthAtLowerRate * static_cast<double> (model) / lowerRate;
    back.kaiserBeta = kaiserBeta;
    const auto backHalfTaps = static_cast<std::int64_t> (std::ceil (back.halfWidth));

    // After E host samples, the model samples k with k h < (E - thereHalfTaps) m
    // are out; host sample E - 1, delayed by D, needs the model samples up to
    // (E - 1 - D) m / h + backHalfTaps. The smallest whole D that always has them:
    const auto delay = thereHalfTaps + (backHalfTaps * h) / m;
    latencySamples = static_cast<int> (delay);

    // Host output n is centred on model position (n - D) m / h; the leading
    // zeros keep the first outputs' taps inside the history.
    const auto backLeadingZeros = backHalfTaps + (delay * m + h - 1) / h;
    back.leadingZeros = static_cast<int> (backLeadingZeros);
    back.firstOutputTick = backLeadingZeros * h - delay * m;

    maximumModelSamples = static_cast<int> (std::ceil (maximumHostBlock * static_cast<double> (model) / static_cast<double> (host))) + 2;

    for (auto& resampler : toModel)
        resampler.prepare (there, maximumHostBlock);
    for (auto& resampler : fromModel)
        resampler.prepare (back, maximumModelSamples);

    silence.assign (static_cast<size_t> (std::max (maximumHostBlock, maximumModelSamples)), 0.0f);
}

void ModelRateConverter::reset() noexcept
{
    for (auto& resampler : toModel)
        resampler.reset();
    for (auto& resampler : fromModel)
        resampler.reset();
}

int ModelRateConverter::toModelRate (const float* const* host, int numChannels, int numSamples, float* const* model) noexcept
{
    // Every channel's clock moves on with every block, an unused one on
    // silence, so that a channel used later is in step with the others.
    int produced = 0;
    for (int channel = 0; channel < maxChannels; ++channel)
    {
        auto& resampler = toModel[(size_t) channel];
        if (channel < numChannels)
        {
            resampler.push (host[channel], numSamples);
            produced = resampler.pull (model[channel], maximumModelSamples);
        }
        else
        {
            resampler.push (silence.data(), numSamples);
            resampler.skip (maximumModelSamples);
        }
    }
    return produced;
}

void ModelRateConverter::fromModelRate (const float* const* model, int numChannels, int numModelSamples, float* const* host,
                                        int numSamples) noexcept
{
    for (int channel = 0; channel < maxChannels; ++channel)
    {
        auto& resampler = fromModel[(size_t) channel];
        if (channel >= numChannels)
        {
            resampler.push (silence.data(), numModelSamples);
            resampler.skip (numSamples);
            continue;
        }

        resampler.push (model[channel], numModelSamples);
        const auto written = resampler.pull (host[channel], numSamples);
        if (written < numSamples)
        {
            std::fill (host[channel] + written, host[channel] + numSamples, 0.0f);
            shortfalls += numSamples - written;
        }
    }
}
