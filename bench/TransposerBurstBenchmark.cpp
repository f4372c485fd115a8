#include <benchmark/benchmark.h>

#include "Processor.h"

#include <rubberband/RubberBandStretcher.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

// The transposer's pitch engine works in bursts: most blocks cost little, a
// few cost a lot. A host drops out when one block takes longer than the block
// lasts, so these benchmarks report the distribution of single block times
// (48 kHz, 128-sample blocks: a block lasts 2667 us), not the average.
//
// The engine runs on the pitch shifter's worker thread: the chain's blocks
// (TransposerBlocks*) time the audio thread's own work. They are not paced, so
// the worker falls behind and plays zeros; AutomatedChainBlocks paces its
// blocks and counts what the worker delivers late. The engines' own figures
// (PitchEngine*) run the engine alone.
//
// Each sequence of blocks runs several times on fresh, identically prepared
// instances; every block's time is the shortest of its runs, which removes
// what other programs on the machine did to a run and keeps the work itself.

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;
    constexpr int runs = 5;
    constexpr double blockMicroseconds = 1.0e6 * blockSize / sampleRate;

    using Clock = std::chrono::steady_clock;

    /** Plucked strings (as in the chain benchmark), deterministic. */
    std::vector<float> guitar (int numSamples)
    {
        std::vector<float> signal ((size_t) numSamples);
        juce::Random random (11);
        const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };
        const auto noteLength = (int) (0.5 * sampleRate);
        std::vector<float> line;

        for (int start = 0, n = 0; start < numSamples; start += noteLength, ++n)
        {
            const auto period = (int) (sampleRate / notes[n % 6]);
            line.assign ((size_t) period, 0.0f);
            for (auto& sample : line)
                sample = 0.3f * (random.nextFloat() * 2.0f - 1.0f);

            for (int i = 0; i < noteLength && start + i < numSamples; ++i)
            {
                auto& current = line[(size_t) (i % period)];
                signal[(size_t) (start + i)] = current;
                current = 0.497f * (current + line[(size_t) ((i + 1) % period)]);
            }
        }
        return signal;
    }

    /** Transpose for each block: steady at +5, or a new whole-semitone shift
        (never 0) every 20 blocks (53 ms), from a fixed sequence. */
    std::vector<int> transposeSequence (int numBlocks, bool changing)
    {
        std::vector<int> sequence ((size_t) numBlocks, 5);
        if (! changing)
            return sequence;

        juce::Random random (3);
        auto semitones = 5;
        for (int block = 0; block < numBlocks; ++block)
        {
            if (block % 20 == 0)
                do semitones = random.nextInt (25) - 12; while (semitones == 0);
            sequence[(size_t) block] = semitones;
        }
        return sequence;
    }

    struct Distribution
    {
        double median = 0.0, p99 = 0.0, worst = 0.0;
    };

    Distribution distribution (std::vector<double> times)
    {
        std::sort (times.begin(), times.end());
        return { times[times.size() / 2], times[(size_t) ((double) times.size() * 0.99)], times.back() };
    }

    void report (benchmark::State& state, const Distribution& blocks)
    {
        state.counters["median_us"] = blocks.median;
        state.counters["p99_us"] = blocks.p99;
        state.counters["worst_us"] = blocks.worst;
        state.counters["worst_of_block"] = blocks.worst / blockMicroseconds;
    }

    /** Runs runBlock (block index) over numBlocks on `runs` fresh set-ups and
        returns every block's shortest time in microseconds. */
    std::vector<double> shortestBlockTimes (int numBlocks, const std::function<std::function<void (int)>()>& makeRun)
    {
        std::vector<double> shortest ((size_t) numBlocks, 1.0e30);

        for (int run = 0; run < runs; ++run)
        {
            auto runBlock = makeRun();
            for (int block = 0; block < numBlocks; ++block)
            {
                const auto start = Clock::now();
                runBlock (block);
                const auto elapsed = std::chrono::duration<double, std::micro> (Clock::now() - start).count();
                shortest[(size_t) block] = std::min (shortest[(size_t) block], elapsed);
            }
        }
        return shortest;
    }

    void setPlain (Processor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** The whole chain with the transposer on, as a host calls it. */
    void chainBlockTimes (benchmark::State& state, bool changing)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const auto numBlocks = (int) (10.0 * sampleRate) / blockSize;
        const auto input = guitar (numBlocks * blockSize);
        const auto transposes = transposeSequence (numBlocks, changing);

        for (auto _ : state)
        {
            auto times = shortestBlockTimes (numBlocks, [&]
            {
                auto processor = std::make_shared<Processor>();
                juce::AudioProcessor::BusesLayout layout;
                layout.inputBuses.add (juce::AudioChannelSet::mono());
                layout.outputBuses.add (juce::AudioChannelSet::stereo());
                processor->setBusesLayout (layout);
                setPlain (*processor, "input-transpose", (float) transposes.front());
                processor->prepareToPlay (sampleRate, blockSize);

                auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, blockSize);
                auto midi = std::make_shared<juce::MidiBuffer>();

                return std::function<void (int)> ([=, &input, &transposes] (int block)
                {
                    if (transposes[(size_t) block] != (int) processor->parameters.getRawParameterValue ("input-transpose")->load())
                        processor->parameters.getRawParameterValue ("input-transpose")->store ((float) transposes[(size_t) block]);

                    buffer->copyFrom (0, 0, input.data() + block * blockSize, blockSize);
                    buffer->clear (1, 0, blockSize);
                    processor->processBlock (*buffer, *midi);
                });
            });

            // The first second holds the stream's start; the figures are for playing.
            times.erase (times.begin(), times.begin() + (int) (sampleRate / blockSize));
            report (state, distribution (times));
        }
    }

    //==============================================================================
    // Rubber Band's engines and options side by side, on the engine alone.

    using Stretcher = RubberBand::RubberBandStretcher;
    constexpr int engineChunk = 64;

    struct EngineRun
    {
        explicit EngineRun (Stretcher::Options options, double ratio)
            : stretcher ((size_t) sampleRate, 1, options, 1.0, ratio), scratch (16384)
        {
            stretcher.setMaxProcessSize (engineChunk);
            std::vector<float> pad (stretcher.getPreferredStartPad(), 0.0f);
            feed (pad.data(), (int) pad.size(), nullptr);
        }

        void feed (const float* input, int numFrames, std::vector<float>* output)
        {
            for (int done = 0; done < numFrames; done += engineChunk)
            {
                const float* chunk = input + done;
                stretcher.process (&chunk, (size_t) std::min (engineChunk, numFrames - done), false);
                for (auto ready = (int) stretcher.available(); ready > 0; ready = (int) stretcher.available())
                {
                    float* destination = scratch.data();
                    const auto got = stretcher.retrieve (&destination, (size_t) std::min (ready, (int) scratch.size()));
                    if (output != nullptr)
                        output->insert (output->end(), scratch.begin(), scratch.begin() + (long) got);
                }
            }
        }

        Stretcher stretcher;
        std::vector<float> scratch;
    };

    std::vector<float> sineSeconds (double frequency, double seconds)
    {
        std::vector<float> signal ((size_t) (seconds * sampleRate));
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate);
        return signal;
    }

    /** THD+N of a sine in dB: the rest after a least-squares fit of the sine (and its phase). */
    double thdPlusNoise (const std::vector<float>& signal, size_t begin, size_t end, double frequency)
    {
        double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
        for (auto i = begin; i < end; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate;
            const auto s = std::sin (phase), c = std::cos (phase);
            ss += s * s; cc += c * c; sc += s * c; ys += signal[i] * s; yc += signal[i] * c;
        }
        const auto determinant = ss * cc - sc * sc;
        const auto a = (ys * cc - yc * sc) / determinant, b = (yc * ss - ys * sc) / determinant;

        double rest = 0, fundamental = 0;
        for (auto i = begin; i < end; ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate;
            const auto fit = a * std::sin (phase) + b * std::cos (phase);
            fundamental += fit * fit;
            rest += (signal[i] - fit) * (signal[i] - fit);
        }
        return 10.0 * std::log10 (rest / fundamental);
    }

    double levelDb (const std::vector<float>& signal, size_t begin, size_t end)
    {
        double sum = 0;
        for (auto i = begin; i < end; ++i)
            sum += (double) signal[i] * signal[i];
        return 10.0 * std::log10 (sum / (double) (end - begin)) - 20.0 * std::log10 (0.5 / std::sqrt (2.0));
    }

    void compareEngine (benchmark::State& state, Stretcher::Options options)
    {
        for (auto _ : state)
        {
            // Delay, THD+N (440 Hz) and level error (110 Hz and 1 kHz) over every shift.
            double worstDelayMs = 0, worstThd = -1000, worstLevel = 0;
            for (int semitones = -12; semitones <= 12; ++semitones)
            {
                if (semitones == 0)
                    continue;
                const auto ratio = std::pow (2.0, semitones / 12.0);

                for (double frequency : { 110.0, 440.0, 1000.0 })
                {
                    EngineRun engine (options, ratio);
                    worstDelayMs = std::max (worstDelayMs, 1000.0 * (double) (engine.stretcher.getStartDelay()
                                                                               + engine.stretcher.getPreferredStartPad()) / sampleRate);
                    const auto input = sineSeconds (frequency, 1.0);
                    std::vector<float> output;
                    engine.feed (input.data(), (int) input.size(), &output);
                    const auto begin = output.size() / 2, end = output.size() - 16;

                    if (frequency == 440.0)
                        worstThd = std::max (worstThd, thdPlusNoise (output, begin, end, frequency * ratio));
                    else
                        worstLevel = std::max (worstLevel, std::abs (levelDb (output, begin, end)));
                }
            }

            // Block times on the plucked strings, steady at +5 and changing.
            const auto numBlocks = (int) (10.0 * sampleRate) / blockSize;
            const auto input = guitar (numBlocks * blockSize);
            Distribution byCase[2];

            for (int changing = 0; changing < 2; ++changing)
            {
                const auto transposes = transposeSequence (numBlocks, changing == 1);
                auto times = shortestBlockTimes (numBlocks, [&]
                {
                    auto engine = std::make_shared<EngineRun> (options, std::pow (2.0, transposes.front() / 12.0));
                    return std::function<void (int)> ([=, &input, &transposes] (int block)
                    {
                        const auto ratio = std::pow (2.0, transposes[(size_t) block] / 12.0);
                        if (engine->stretcher.getPitchScale() != ratio)
                            engine->stretcher.setPitchScale (ratio);
                        engine->feed (input.data() + block * blockSize, blockSize, nullptr);
                    });
                });
                times.erase (times.begin(), times.begin() + (int) (sampleRate / blockSize));
                byCase[changing] = distribution (times);
            }

            state.counters["delay_ms"] = worstDelayMs;
            state.counters["thdn_440_dB"] = worstThd;
            state.counters["level_error_dB"] = worstLevel;
            state.counters["steady_p99_us"] = byCase[0].p99;
            state.counters["steady_worst_us"] = byCase[0].worst;
            state.counters["changing_p99_us"] = byCase[1].p99;
            state.counters["changing_worst_us"] = byCase[1].worst;
        }
    }

    constexpr auto realTime = Stretcher::OptionProcessRealTime | Stretcher::OptionThreadingNever;
}

static void TransposerBlocksSteady (benchmark::State& state) { chainBlockTimes (state, false); }
static void TransposerBlocksAcrossPitchChanges (benchmark::State& state) { chainBlockTimes (state, true); }
BENCHMARK (TransposerBlocksSteady)->Unit (benchmark::kSecond)->Iterations (1);
BENCHMARK (TransposerBlocksAcrossPitchChanges)->Unit (benchmark::kSecond)->Iterations (1);

static void PitchEngineFinerShortConsistent (benchmark::State& state)
{
    compareEngine (state, realTime | Stretcher::OptionEngineFiner | Stretcher::OptionWindowShort | Stretcher::OptionPitchHighConsistency);
}
static void PitchEngineFinerShortHighSpeed (benchmark::State& state)
{
    compareEngine (state, realTime | Stretcher::OptionEngineFiner | Stretcher::OptionWindowShort | Stretcher::OptionPitchHighSpeed);
}
static void PitchEngineFinerStandardConsistent (benchmark::State& state)
{
    compareEngine (state, realTime | Stretcher::OptionEngineFiner | Stretcher::OptionPitchHighConsistency);
}
static void PitchEngineFasterShortConsistent (benchmark::State& state)
{
    compareEngine (state, realTime | Stretcher::OptionEngineFaster | Stretcher::OptionWindowShort | Stretcher::OptionTransientsSmooth
                              | Stretcher::OptionPitchHighConsistency);
}
static void PitchEngineFasterShortHighSpeed (benchmark::State& state)
{
    compareEngine (state, realTime | Stretcher::OptionEngineFaster | Stretcher::OptionWindowShort | Stretcher::OptionTransientsSmooth
                              | Stretcher::OptionPitchHighSpeed);
}
static void PitchEngineFasterStandardConsistent (benchmark::State& state)
{
    compareEngine (state, realTime | Stretcher::OptionEngineFaster | Stretcher::OptionTransientsSmooth | Stretcher::OptionPitchHighConsistency);
}
BENCHMARK (PitchEngineFinerShortConsistent)->Unit (benchmark::kSecond)->Iterations (1);
BENCHMARK (PitchEngineFinerShortHighSpeed)->Unit (benchmark::kSecond)->Iterations (1);
BENCHMARK (PitchEngineFinerStandardConsistent)->Unit (benchmark::kSecond)->Iterations (1);
BENCHMARK (PitchEngineFasterShortConsistent)->Unit (benchmark::kSecond)->Iterations (1);
BENCHMARK (PitchEngineFasterShortHighSpeed)->Unit (benchmark::kSecond)->Iterations (1);
BENCHMARK (PitchEngineFasterStandardConsistent)->Unit (benchmark::kSecond)->Iterations (1);
