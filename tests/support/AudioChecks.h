#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

/** True when no sample of the buffer is NaN or infinite. */
inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}

/** A fourth-order Butterworth high-pass at 2 kHz: what a change leaves there,
    against a smooth crossfade, is heard as a click. */
inline std::vector<float> above2kHz (const std::vector<float>& signal, double sampleRate)
{
    std::vector<float> filtered (signal);
    for (const auto q : { 0.5412f, 1.3066f })
    {
        juce::dsp::IIR::Filter<float> filter (juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, 2000.0f, q));
        filter.reset();
        for (auto& sample : filtered)
            sample = filter.processSample (sample);
    }
    return filtered;
}

/** The frequency of a steady tone from its rising zero crossings (interpolated)
    between two sample indices; 0 without two crossings. */
inline double zeroCrossingFrequency (const std::vector<float>& signal, size_t begin, size_t end, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (auto i = begin + 1; i < end; ++i)
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
        {
            const auto at = (double) (i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    return crossings > 0 ? sampleRate * crossings / (last - first) : 0.0;
}
