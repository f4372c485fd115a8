#include <gtest/gtest.h>

#include "Processor.h"

#include <map>
#include <vector>

// A session moved from 44.1 kHz to another rate must keep its tone and level:
// the chain's gain at every frequency of the guitar's range is measured through
// the whole processor (preamp off, so only the fixed responses shape the sound)
// at each rate and compared with 44.1 kHz.

namespace
{
    constexpr int blockSize = 256;
    const double probeFrequencies[] = { 80.0, 150.0, 220.0, 440.0, 1000.0, 2000.0, 3500.0, 5000.0 };
    constexpr float probeAmplitude = 0.04f;

    void setPlain (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
    {
        auto* parameter = tree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** The gain in dB of each probe frequency, played together as one signal. */
    std::vector<double> chainGainsDb (double sampleRate, bool cabinetOn)
    {
        Processor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (processor.setBusesLayout (layout));
        setPlain (processor.parameters, "stomp-on", 0.0f);
        setPlain (processor.parameters, "cab-on", cabinetOn ? 1.0f : 0.0f);
        processor.prepareToPlay (sampleRate, blockSize);

        // Half a second to settle, then half a second measured: every probe
        // frequency is a multiple of 10 Hz, so each makes whole periods in it at
        // every rate and the probes do not leak into each other's measurement.
        const auto settle = (int) (0.5 * sampleRate);
        const auto measured = (int) (0.5 * sampleRate);
        const auto total = (settle + measured + blockSize - 1) / blockSize * blockSize;
        std::vector<float> rendered ((size_t) total);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += blockSize)
        {
            block.clear();
            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = (double) (start + i) / sampleRate;
                auto sample = 0.0;
                for (auto frequency : probeFrequencies)
                    sample += probeAmplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * t);
                block.setSample (0, i, (float) sample);
            }
            processor.processBlock (block, midi);
            std::copy_n (block.getReadPointer (0), blockSize, rendered.begin() + start);
        }
        const std::vector<float> output (rendered.begin() + settle, rendered.begin() + settle + measured);

        // Each probe's amplitude by correlation over the measured stretch.
        std::vector<double> gains;
        for (auto frequency : probeFrequencies)
        {
            double s = 0.0, c = 0.0;
            for (int i = 0; i < measured; ++i)
            {
                const auto phase = juce::MathConstants<double>::twoPi * frequency * (double) (settle + i) / sampleRate;
                s += output[(size_t) i] * std::sin (phase);
                c += output[(size_t) i] * std::cos (phase);
            }
            const auto amplitude = 2.0 * std::sqrt (s * s + c * c) / measured;
            gains.push_back (20.0 * std::log10 (amplitude / probeAmplitude));
        }
        return gains;
    }
}

TEST (AmpChainAtEveryRate, KeepsTheToneAndLevelOf44100HzAcrossTheGuitarsRange)
{
    for (const auto cabinetOn : { false, true })
    {
        const auto reference = chainGainsDb (44100.0, cabinetOn);

        for (const auto rate : { 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        {
            const auto gains = chainGainsDb (rate, cabinetOn);
            for (size_t f = 0; f < gains.size(); ++f)
                EXPECT_NEAR (gains[f], reference[f], 0.2) << "cabinet " << (cabinetOn ? "on" : "off") << ", "
                                                         << rate << " Hz, at " << probeFrequencies[f] << " Hz";
        }
    }
}
