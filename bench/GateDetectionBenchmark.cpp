#include <benchmark/benchmark.h>

#include "AdaptiveNoiseGate.h"
#include "InOutStage.h"
#include "LowLevelSmoother.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;
    constexpr int signalLength = 10 * 48000;

    /** Ten seconds of plucked strings; with quiet noise, every fourth note is
        only the noise: the gate opens and closes. */
    const juce::AudioBuffer<float>& pluckedStrings (int channels, bool withNoise)
    {
        static const auto make = [] (int numChannels, bool noisy)
        {
            juce::AudioBuffer<float> buffer (numChannels, signalLength);
            juce::Random random (5);
            const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };
            const auto noteLength = (int) (0.5 * sampleRate);
            std::vector<float> line;

            for (int channel = 0; channel < numChannels; ++channel)
                for (int start = 0, n = 0; start < signalLength; start += noteLength, ++n)
                {
                    const auto period = (int) (sampleRate / notes[(n + channel) % 6]);
                    line.assign ((size_t) period, 0.0f);
                    for (auto& sample : line)
                        sample = (noisy && n % 4 == 3 ? 0.0f : 0.3f) * (random.nextFloat() * 2.0f - 1.0f);

                    for (int i = 0; i < noteLength && start + i < signalLength; ++i)
                    {
                        auto& current = line[(size_t) (i % period)];
                        const auto noise = noisy ? 0.001f * (random.nextFloat() * 2.0f - 1.0f) : 0.0f;
                        buffer.setSample (channel, start + i, current + noise);
                        current = 0.497f * (current + line[(size_t) ((i + 1) % period)]);
                    }
                }
            return buffer;
        };
        static const juce::AudioBuffer<float> signals[] = { make (1, false), make (2, false), make (1, true), make (2, true) };
        return signals[(withNoise ? 2 : 0) + (channels == 1 ? 0 : 1)];
    }

    enum class Part { smoother, detector, both };

    /** The input stage's gate path over the signal, a block at a time. */
    void runGatePath (benchmark::State& state, Part part, int channels, bool withNoise)
    {
        const auto& input = pluckedStrings (channels, withNoise);
        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) channels };

        LowLevelSmoother smoother;
        smoother.setSampleRate (sampleRate);
        smoother.reset();
        smoother.setLevel (InOutStage::smootherLevel);
        AdaptiveNoiseGate gate;
        InOutStage::prepareGate (gate, spec);
        gate.setThreshold (-60.0f);

        // As in the processor's audio callback.
        juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> block (channels, blockSize);
        for (auto _ : state)
        {
            for (int start = 0; start + blockSize <= signalLength; start += blockSize)
            {
                for (int channel = 0; channel < channels; ++channel)
                    block.copyFrom (channel, 0, input, channel, start, blockSize);

                if (part != Part::detector)
                    smoother.process (block);

                if (part != Part::smoother)
                {
                    juce::dsp::AudioBlock<float> audio (block);
                    gate.detect (juce::dsp::ProcessContextReplacing<float> (audio));
                }
            }
            benchmark::DoNotOptimize (gate.getGain (0, 0));
        }

        state.counters["time_per_sample"] = benchmark::Counter ((double) signalLength * (double) state.iterations(),
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

// The smoother and the gate's detection, alone and together, on 128-sample
// blocks at 48 kHz. Arguments: channels, and 1 for the signal with quiet noise.
static void GateSmoother (benchmark::State& state) { runGatePath (state, Part::smoother, (int) state.range (0), state.range (1) != 0); }
static void GateDetector (benchmark::State& state) { runGatePath (state, Part::detector, (int) state.range (0), state.range (1) != 0); }
static void GateSmootherAndDetector (benchmark::State& state) { runGatePath (state, Part::both, (int) state.range (0), state.range (1) != 0); }

BENCHMARK (GateSmoother)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (GateDetector)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (GateSmootherAndDetector)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
