#include <benchmark/benchmark.h>

#include "AutomationDuration.h"
#include "PluginParameters.h"
#include "Processor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <time.h>

// A host automating every parameter of the amplifier while a sine plays: one
// parameter after another, a change every 4 blocks (switches toggled, knobs
// set at random, the transpose stepping through -12 to +12 semitones, 0
// included, so that the transposer also stops and starts; mono input toggled).
// A block that takes longer than it lasts is a dropout, and a block over half
// of it already leaves the host no room, so the figures are the worst block,
// the 99.9th percentile and the number of blocks over half the budget, each
// block timed once as it runs (parameter changes included, as a host makes
// them inside its process call). The blocks come in real time, each at its
// deadline, as a host's audio thread runs them: the pitch shifter's worker
// thread runs ahead of the audio thread, and the frames it did not deliver in
// time (played as zeros) and the calls it dropped are counted too.
//
// The second argument holds the transpose at 0 (its turns pass without a
// change): what that variant shows in the same run is the machine's own
// stalls, not the chain's work. Besides the time on the wall clock, each
// block's CPU time (this thread's) is counted: it leaves out the time other
// programs took the core from it, which on a shared machine is most of the
// worst blocks. Give the program two cores, the first for the audio thread
// and the second for the threads it starts (the pitch engine's background
// build and the pitch shifter's worker), and the duration with
// --automation_seconds (20 s by default; 300 for five minutes; paced, a run
// lasts as long), e.g.
//   taskset -c 2,3 build/bench/kestrovan_benchmarks --automation_seconds=300 --benchmark_filter=AutomatedChain

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blocksPerChange = 4;
    constexpr int lowestTranspose = -12;
    constexpr int highestTranspose = 12;

    using Clock = std::chrono::steady_clock;

    /** The CPU time this thread has used, in microseconds: unlike the clock
        on the wall, it leaves out the time other programs had the core. */
    double threadMicroseconds() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return 1.0e6 * (double) now.tv_sec + 1.0e-3 * (double) now.tv_nsec;
    }

    /** Keeps the audio thread (the calling one) on a core of its own: given
        several cores (taskset -c 4,5), the first is the audio thread's and the
        threads the processor starts meanwhile (the background build) get the
        others, as a host's real-time audio thread is not shared with them. */
    class AudioCore
    {
    public:
        AudioCore()
        {
            CPU_ZERO (&allowed);
            pthread_getaffinity_np (pthread_self(), sizeof (allowed), &allowed);
            CPU_ZERO (&audio);
            CPU_ZERO (&others);

            for (size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            {
                if (! CPU_ISSET (cpu, &allowed))
                    continue;
                if (CPU_COUNT (&audio) == 0)
                    CPU_SET (cpu, &audio);
                else
                    CPU_SET (cpu, &others);
            }
        }

        ~AudioCore() { pthread_setaffinity_np (pthread_self(), sizeof (allowed), &allowed); }

        /** Threads started from now on inherit the other cores (if there are any). */
        void beforeStartingThreads() { if (CPU_COUNT (&others) > 0) pthread_setaffinity_np (pthread_self(), sizeof (others), &others); }

        void beforePlaying() { pthread_setaffinity_np (pthread_self(), sizeof (audio), &audio); }

    private:
        cpu_set_t allowed {}, audio {}, others {};
    };

    /** The worst, the 99.9th percentile and the count over a limit of a set of block times. */
    struct Distribution
    {
        double worst = 0.0, p999 = 0.0;
        int over = 0;
    };

    Distribution distributionOf (std::vector<float> times, double limit)
    {
        Distribution result;
        result.over = (int) std::count_if (times.begin(), times.end(), [limit] (float t) { return t > limit; });
        std::sort (times.begin(), times.end());
        result.worst = times.back();
        result.p999 = times[(size_t) ((double) (times.size() - 1) * 0.999)];
        return result;
    }

    /** One parameter's next value, as a host's automation lane would send it. */
    class AutomationLanes
    {
    public:
        AutomationLanes (juce::AudioProcessor& processor, bool automateTranspose)
            : parameters (processor.getParameters()), transposeAutomated (automateTranspose)
        {
        }

        /** Changes the next parameter in turn; returns the parameter changed, or nullptr. */
        juce::AudioProcessorParameter* changeNext()
        {
            auto* parameter = parameters[next];
            next = (next + 1) % parameters.size();

            const auto id = idOf (*parameter);
            float value;

            if (id == ParameterIds::inputTranspose)
            {
                if (! transposeAutomated)
                    return nullptr;

                transpose = transpose >= highestTranspose ? lowestTranspose : transpose + 1;
                value = static_cast<juce::RangedAudioParameter*> (parameter)->convertTo0to1 ((float) transpose);
            }
            else if (parameter->isBoolean())
            {
                value = parameter->getValue() > 0.5f ? 0.0f : 1.0f;
            }
            else
            {
                value = random.nextFloat();
            }

            // As JUCE's VST3 wrapper passes a host's change on.
            parameter->setValue (value);
            parameter->sendValueChangedMessageToListeners (value);
            return parameter;
        }

        static juce::String idOf (juce::AudioProcessorParameter& parameter)
        {
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter))
                return withId->paramID;
            return {};
        }

    private:
        const juce::Array<juce::AudioProcessorParameter*>& parameters;
        const bool transposeAutomated;
        int next = 0;
        int transpose = 0;
        juce::Random random { 54 };
    };

    struct BlockFigures
    {
        int overHalfBudget = 0, overHalfOnTransposeChange = 0, overHalfOnMonoChange = 0, overHalfWithoutChange = 0;
    };

    void automatedChain (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const auto blockSize = (int) state.range (0);
        const auto automateTranspose = state.range (1) != 0;
        const auto budgetMicroseconds = 1.0e6 * blockSize / sampleRate;
        const auto numBlocks = (int) (AutomationDuration::seconds() * sampleRate / blockSize);

        for (auto _ : state)
        {
            AudioCore cores;
            cores.beforeStartingThreads();
            Processor processor;
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::stereo());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            processor.setBusesLayout (layout);
            processor.setNonRealtime (false);
            processor.prepareToPlay (sampleRate, blockSize);
            cores.beforePlaying();

            AutomationLanes lanes (processor, automateTranspose);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            std::vector<float> times ((size_t) numBlocks), cpuTimes ((size_t) numBlocks);
            BlockFigures figures;
            std::vector<juce::String> changedIds ((size_t) numBlocks);
            const auto& shifter = processor.inOutStage.getTransposer().pitchShifter;
            int lateBlocks = 0, lateBlocksAfterFirstSecond = 0;
            double phase = 0.0;
            const auto phaseStep = juce::MathConstants<double>::twoPi * 220.0 / sampleRate;
            const auto blockDuration = std::chrono::duration_cast<Clock::duration> (
                std::chrono::duration<double, std::micro> (budgetMicroseconds));
            const auto firstDeadline = Clock::now();

            for (int block = 0; block < numBlocks; ++block)
            {
                // Each block at its time, as the audio device asks for it; one that
                // ran over does not shift the ones after it.
                std::this_thread::sleep_until (firstDeadline + block * blockDuration);

                for (int i = 0; i < blockSize; ++i, phase += phaseStep)
                {
                    const auto sample = 0.3f * (float) std::sin (phase);
                    buffer.setSample (0, i, sample);
                    buffer.setSample (1, i, sample);
                }
                phase = std::fmod (phase, juce::MathConstants<double>::twoPi);

                const auto start = Clock::now();
                const auto cpuStart = threadMicroseconds();
                auto* changed = block % blocksPerChange == 0 ? lanes.changeNext() : nullptr;
                const auto lateBefore = shifter.getLateFrames();
                processor.processBlock (buffer, midi);
                const auto late = shifter.getLateFrames() != lateBefore;
                lateBlocksAfterFirstSecond += late && block * blockSize >= sampleRate ? 1 : 0;
                if (late && ++lateBlocks <= 10)
                    std::fprintf (stderr, "late: block %d (%.2f s), %d frames, change: %s\n", block, block * blockSize / sampleRate,
                                  (int) (shifter.getLateFrames() - lateBefore),
                                  changed != nullptr ? AutomationLanes::idOf (*changed).toRawUTF8() : "-");
                const auto elapsed = std::chrono::duration<double, std::micro> (Clock::now() - start).count();
                times[(size_t) block] = (float) elapsed;
                cpuTimes[(size_t) block] = (float) (threadMicroseconds() - cpuStart);

                if (elapsed > 0.5 * budgetMicroseconds)
                {
                    ++figures.overHalfBudget;
                    const auto id = changed != nullptr ? AutomationLanes::idOf (*changed) : juce::String();
                    changedIds[(size_t) block] = id;
                    if (id == ParameterIds::inputTranspose)
                        ++figures.overHalfOnTransposeChange;
                    else if (id == ParameterIds::monoInput)
                        ++figures.overHalfOnMonoChange;
                    else if (id.isEmpty())
                        ++figures.overHalfWithoutChange;
                }
            }

            // The worst blocks by processor time, with the parameter changed in them.
            std::vector<int> order ((size_t) numBlocks);
            for (int i = 0; i < numBlocks; ++i)
                order[(size_t) i] = i;
            std::partial_sort (order.begin(), order.begin() + std::min (5, numBlocks), order.end(),
                               [&] (int a, int b) { return cpuTimes[(size_t) a] > cpuTimes[(size_t) b]; });
            for (int i = 0; i < std::min (5, numBlocks); ++i)
            {
                const auto worst = (size_t) order[(size_t) i];
                std::fprintf (stderr, "block %zu (%.1f s): %.0f us processor, %.0f us wall, change: %s\n", worst,
                              (double) worst * blockSize / sampleRate, (double) cpuTimes[worst], (double) times[worst],
                              changedIds[worst].isEmpty() ? "-" : changedIds[worst].toRawUTF8());
            }

            const auto wall = distributionOf (times, 0.5 * budgetMicroseconds);
            const auto cpu = distributionOf (cpuTimes, 0.5 * budgetMicroseconds);

            state.counters["blocks"] = numBlocks;
            state.counters["budget_us"] = budgetMicroseconds;
            state.counters["worst_us"] = wall.worst;
            state.counters["p99.9_us"] = wall.p999;
            state.counters["over_half"] = wall.over;
            state.counters["cpu_worst_us"] = cpu.worst;
            state.counters["cpu_p99.9_us"] = cpu.p999;
            state.counters["cpu_over_half"] = cpu.over;
            state.counters["over_half_transpose_change"] = figures.overHalfOnTransposeChange;
            state.counters["over_half_mono_change"] = figures.overHalfOnMonoChange;
            state.counters["over_half_no_change"] = figures.overHalfWithoutChange;

            state.counters["worker_late_blocks"] = lateBlocks;
            // The first second holds the pitch engine's build, on the worker's core.
            state.counters["worker_late_blocks_after_1s"] = lateBlocksAfterFirstSecond;
            state.counters["worker_late_frames"] = (double) shifter.getLateFrames();
            state.counters["worker_dropped_calls"] = (double) shifter.getDroppedCalls();
        }
    }
}

static void AutomatedChainBlocks (benchmark::State& state) { automatedChain (state); }

// Arguments: block size, transpose automated (1) or held at 0 (0).
BENCHMARK (AutomatedChainBlocks)
    ->ArgNames ({ "block", "transpose" })
    ->Args ({ 128, 1 })->Args ({ 128, 0 })
    ->Args ({ 32, 1 })->Args ({ 32, 0 })
    ->Unit (benchmark::kSecond)->Iterations (1);
