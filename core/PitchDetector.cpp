#include "PitchDetector.h"

#include <limits>

PitchDetector::PitchDetector (int blockSize, float initialSampleRate)
    : size (blockSize), sampleRate (initialSampleRate)
{
    nsdf.insertMultiple (0, 0.0f, size);
    // Room for the worst case, so that later calls never allocate.
    peaks.ensureStorageAllocated (size);
    periods.ensureStorageAllocated (size);
    amplitudes.ensureStorageAllocated (size);
}

float PitchDetector::getPitch (const float* samples)
{
    peaks.clearQuick();
    periods.clearQuick();
    amplitudes.clearQuick();

    computeNsdf (samples);
    pickPeaks();

    const auto* n = nsdf.getRawDataPointer();
    auto highest = std::numeric_limits<float>::lowest();

    for (const auto lag : peaks)
    {
        highest = juce::jmax (highest, n[lag]);

        if (! (n[lag] > keyMaximumFloor))
            continue;

        const auto a = n[lag - 1], b = n[lag], c = n[lag + 1];
        const auto den = c + a - 2.0f * b;
        auto period = (float) lag, amplitude = b;

        if (den != 0.0f)
        {
            const auto d = a - c;
            period = (float) lag + d / (2.0f * den);
            amplitude = b - d * d / (8.0f * den);
        }

        periods.add (period);
        amplitudes.add (amplitude);
        highest = juce::jmax (highest, amplitude);
    }

    if (periods.isEmpty())
        return -1.0f;

    const auto cutoff = (float) (acceptanceRatio * (double) highest);
    auto chosen = 0;

    for (int i = 0; i < amplitudes.size(); ++i)
    {
        if (amplitudes[i] >= cutoff)
        {
            chosen = i;
            break;
        }
    }

    const auto frequency = sampleRate.load() / periods[chosen];
    return frequency > lowestFrequencyHz ? frequency : -1.0f;
}

void PitchDetector::computeNsdf (const float* x)
{
    auto* n = nsdf.getRawDataPointer();

    for (int lag = 0; lag < size; ++lag)
    {
        float r = 0.0f, m = 0.0f;

        for (int j = 0; j < size - lag; ++j)
        {
            r += x[j] * x[j + lag];
            m += x[j] * x[j] + x[j + lag] * x[j + lag];
        }

        n[lag] = 2.0f * r / m; // not a number where m is 0: such a lag never qualifies
    }
}

void PitchDetector::pickPeaks()
{
    const auto* n = nsdf.getRawDataPointer();
    const auto last = size - 1;
    auto pos = 0;

    while (pos < last / 3 && n[pos] > 0.0f)
        ++pos;

    while (pos < last && n[pos] <= 0.0f)
        ++pos;

    if (pos == 0)
        pos = 1;

    auto current = 0;

    while (pos < last)
    {
        if (n[pos] > n[pos - 1] && n[pos] >= n[pos + 1] && (current == 0 || n[pos] > n[current]))
            current = pos;

        ++pos;

        if (pos < last && n[pos] <= 0.0f)
        {
            if (current > 0)
            {
                peaks.add (current);
                current = 0;
            }

            while (pos < last && n[pos] <= 0.0f)
                ++pos;
        }
    }

    if (current > 0)
        peaks.add (current);
}
