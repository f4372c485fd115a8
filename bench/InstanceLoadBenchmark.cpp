#include <benchmark/benchmark.h>

#include "Processor.h"

#include <juce_events/juce_events.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// What one more instance costs a host that loads it: the processor's
// construction plus its preparation (48 kHz, 128-sample blocks, mono in,
// stereo out), in time and in heap (the C library's count of bytes in use,
// small and mapped blocks together, after minus before). Each iteration keeps
// its instance alive, as a session keeps its instances, so that the heap of
// every instance is counted whole; the first instance of the process also
// builds what all instances share, so it is reported apart.
//
// With the transposer on at preparation, its pitch engine is built at once;
// with it off (the default), the engine is built in the background once the
// transposer is switched on.

namespace
{
    using Clock = std::chrono::steady_clock;

    /** This thread's processor time: on a busy machine, what the load itself costs. */
    double threadMilliseconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return 1.0e3 * (double) now.tv_sec + 1.0e-6 * (double) now.tv_nsec;
    }

    double heapBytesInUse()
    {
        const auto info = mallinfo2();
        return (double) info.uordblks + (double) info.hblkhd;
    }

    void setPlain (Processor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void loadInstances (benchmark::State& state, int transpose)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        std::vector<std::unique_ptr<Processor>> session;
        std::vector<double> milliseconds, megabytes, constructionCpu, preparationCpu;

        for (auto _ : state)
        {
            const auto heapBefore = heapBytesInUse();
            const auto start = Clock::now();
            const auto cpuStart = threadMilliseconds();

            auto processor = std::make_unique<Processor>();
            const auto cpuConstructed = threadMilliseconds();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            processor->setBusesLayout (layout);
            setPlain (*processor, "input-transpose", (float) transpose);
            const auto cpuBeforePreparation = threadMilliseconds();
            processor->prepareToPlay (48000.0, 128);
            preparationCpu.push_back (threadMilliseconds() - cpuBeforePreparation);
            constructionCpu.push_back (cpuConstructed - cpuStart);

            milliseconds.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
            megabytes.push_back ((heapBytesInUse() - heapBefore) / 1.0e6);
            session.push_back (std::move (processor));
        }

        state.counters["first_ms"] = milliseconds.front();
        state.counters["first_MB"] = megabytes.front();

        if (milliseconds.size() > 1)
        {
            const std::vector<double> laterTimes (milliseconds.begin() + 1, milliseconds.end());
            const std::vector<double> laterHeaps (megabytes.begin() + 1, megabytes.end());
            state.counters["fastest_ms"] = *std::min_element (laterTimes.begin(), laterTimes.end());
            std::vector<double> sorted (laterTimes);
            std::sort (sorted.begin(), sorted.end());
            state.counters["median_ms"] = sorted[sorted.size() / 2];
            const auto median = [] (std::vector<double> v) { std::sort (v.begin(), v.end()); return v[v.size() / 2]; };
            state.counters["median_MB"] = median (laterHeaps);
            state.counters["construct_cpu_ms"] = median ({ constructionCpu.begin() + 1, constructionCpu.end() });
            state.counters["prepare_cpu_ms"] = median ({ preparationCpu.begin() + 1, preparationCpu.end() });
        }
    }
}

static void InstanceLoadTransposerOff (benchmark::State& state) { loadInstances (state, 0); }
static void InstanceLoadTransposerOn (benchmark::State& state) { loadInstances (state, 5); }
BENCHMARK (InstanceLoadTransposerOff)->Unit (benchmark::kMillisecond)->Iterations (11);
BENCHMARK (InstanceLoadTransposerOn)->Unit (benchmark::kMillisecond)->Iterations (11);
