#include <benchmark/benchmark.h>

#include "Processor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;
    constexpr double phraseSeconds = 60.0;

    void setPlain (Processor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** One minute of plucked strings, like a guitar's DI signal. */
    const juce::AudioBuffer<float>& guitarMinute()
    {
        static const auto phrase = []
        {
            juce::AudioBuffer<float> buffer (1, (int) (phraseSeconds * sampleRate));
            juce::Random random (11);
            const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };
            const auto noteLength = (int) (0.5 * sampleRate);
            std::vector<float> line;

            for (int start = 0, n = 0; start < buffer.getNumSamples(); start += noteLength, ++n)
            {
                const auto period = (int) (sampleRate / notes[n % 6]);
                line.assign ((size_t) period, 0.0f);
                for (auto& sample : line)
                    sample = 0.3f * (random.nextFloat() * 2.0f - 1.0f);

                for (int i = 0; i < noteLength && start + i < buffer.getNumSamples(); ++i)
                {
                    auto& current = line[(size_t) (i % period)];
                    buffer.setSample (0, start + i, current);
                    current = 0.497f * (current + line[(size_t) ((i + 1) % period)]);
                }
            }
            return buffer;
        }();
        return phrase;
    }

    struct Rig
    {
        juce::ScopedJuceInitialiser_GUI juce;
        Processor processor;
        juce::AudioBuffer<float> block;
        juce::MidiBuffer midi;

        const int blockLength;

        Rig (int inputs, bool monoInput, int transpose, float gateThresholdDb = -100.0f, int rigBlockSize = blockSize)
            : blockLength (rigBlockSize)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            processor.setBusesLayout (layout);
            setPlain (processor, "mono-input", monoInput ? 1.0f : 0.0f);
            setPlain (processor, "input-transpose", (float) transpose);
            setPlain (processor, "gate-threshold", gateThresholdDb);
            processor.prepareToPlay (sampleRate, blockLength);
            block.setSize (2, blockLength);

            // Let the convolutions' loader threads build their engines first.
            for (int i = 0; i < 100; ++i)
            {
                processBlockAt (i * blockLength);
                juce::Thread::sleep (2);
            }
        }

        void processBlockAt (int start)
        {
            const auto& phrase = guitarMinute();
            start %= phrase.getNumSamples() - blockLength;
            for (int channel = 0; channel < processor.getTotalNumInputChannels(); ++channel)
                block.copyFrom (channel, 0, phrase, 0, start, blockLength);
            processor.processBlock (block, midi);
        }
    };

    void runMinute (benchmark::State& state, int inputs, bool monoInput, int transpose, float gateThresholdDb = -100.0f,
                    int rigBlockSize = blockSize)
    {
        Rig rig (inputs, monoInput, transpose, gateThresholdDb, rigBlockSize);
        const auto numBlocks = guitarMinute().getNumSamples() / rigBlockSize;

        for (auto _ : state)
            for (int b = 0; b < numBlocks; ++b)
                rig.processBlockAt (b * rigBlockSize);

        // Seconds of audio per second of processing: the real-time factor on one core.
        state.counters["realtime_factor"] = benchmark::Counter (phraseSeconds * (double) state.iterations(),
                                                                benchmark::Counter::kIsRate);
        // The time per sample, to compare block sizes.
        state.counters["time_per_sample"] = benchmark::Counter ((double) numBlocks * rigBlockSize * (double) state.iterations(),
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    /** Every repetition's figure is kept: min, median and max give the range on a shared machine. */
    void withRange (benchmark::internal::Benchmark* benchmark)
    {
        benchmark->Unit (benchmark::kMillisecond)
            ->UseRealTime()
            ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); })
            ->ComputeStatistics ("max", [] (const std::vector<double>& v) { return *std::max_element (v.begin(), v.end()); });
    }
}

static void AmpChainMonoInput (benchmark::State& state) { runMinute (state, 2, true, 0); }
static void AmpChainMonoInputTransposed (benchmark::State& state) { runMinute (state, 2, true, 5); }
static void AmpChainStereoInput (benchmark::State& state) { runMinute (state, 2, false, 0); }
static void AmpChainMonoInputGated (benchmark::State& state) { runMinute (state, 2, true, 0, -60.0f); }

BENCHMARK (AmpChainMonoInput)->Apply (withRange);
BENCHMARK (AmpChainMonoInputTransposed)->Apply (withRange);
BENCHMARK (AmpChainStereoInput)->Apply (withRange);
BENCHMARK (AmpChainMonoInputGated)->Apply (withRange);

// The chain's cost per sample at the block sizes hosts use for low latency,
// against 128 (the argument is the block size), with the gate off and on.
static void AmpChainMonoInputBlocks (benchmark::State& state) { runMinute (state, 2, true, 0, -100.0f, (int) state.range (0)); }
static void AmpChainStereoInputBlocks (benchmark::State& state) { runMinute (state, 2, false, 0, -100.0f, (int) state.range (0)); }
static void AmpChainMonoInputGatedBlocks (benchmark::State& state) { runMinute (state, 2, true, 0, -60.0f, (int) state.range (0)); }

BENCHMARK (AmpChainMonoInputBlocks)->Arg (16)->Arg (32)->Arg (128)->Apply (withRange);
BENCHMARK (AmpChainStereoInputBlocks)->Arg (16)->Arg (32)->Arg (128)->Apply (withRange);
BENCHMARK (AmpChainMonoInputGatedBlocks)->Arg (16)->Arg (32)->Arg (128)->Apply (withRange);

/** The audio callback in which the boost switch changes: it swaps prepared model
    weights, runs the new model over the last 20 ms of input and starts a
    10 ms crossfade. A 128-sample block at 48 kHz lasts 2667 us. The blocks
    that finish the fade run untimed, so that each timed block starts one. */
static void BlockWithModelSwitch (benchmark::State& state)
{
    Rig rig (2, true, 0);
    auto boost = false;
    int position = 0;

    for (auto _ : state)
    {
        boost = ! boost;
        state.PauseTiming();
        setPlain (rig.processor, "kestrovan-boost", boost ? 1.0f : 0.0f);
        state.ResumeTiming();
        rig.processBlockAt (position += blockSize);

        state.PauseTiming();
        for (int b = 0; b < 4; ++b)
            rig.processBlockAt (position += blockSize);
        state.ResumeTiming();
    }
}

static void BlockWithoutSwitch (benchmark::State& state)
{
    Rig rig (2, true, 0);
    int position = 0;
    for (auto _ : state)
        rig.processBlockAt (position += blockSize);
}

BENCHMARK (BlockWithModelSwitch)->Unit (benchmark::kMicrosecond);
BENCHMARK (BlockWithoutSwitch)->Unit (benchmark::kMicrosecond);
