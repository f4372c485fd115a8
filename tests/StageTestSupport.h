#pragma once

#include "PluginParameters.h"
#include "support/InertProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

/** A parameter tree with the product's layout, owned by a processor that does
    nothing else, so stages can be built and driven without the product processor. */
class StageParameterTree
{
public:
    StageParameterTree() : tree (owner, nullptr, "PARAMETERS", PluginParameters::createParameterLayout()) {}

    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = tree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float raw (const juce::String& id) const { return tree.getRawParameterValue (id)->load(); }

private:
    InertProcessor owner { "stage test" };

public:
    juce::AudioProcessorValueTreeState tree;
};

/** Test signals and measurements. */
namespace TestSignals
{
    inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate, float amplitude,
                          juce::int64 startSample = 0)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency
                                                                            * (double) (startSample + i) / sampleRate));
    }

    /** Frequency from the rising zero crossings (linearly interpolated) of a stretch of signal. */
    inline double estimateFrequency (const std::vector<float>& signal, size_t begin, size_t end, double sampleRate)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;

        for (size_t i = begin + 1; i < end; ++i)
        {
            if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
            {
                const auto position = (double) (i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
                if (first < 0.0)
                    first = position;
                last = position;
                ++crossings;
            }
        }

        return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
    }

    inline double centsBetween (double frequency, double reference) { return 1200.0 * std::log2 (frequency / reference); }
}
