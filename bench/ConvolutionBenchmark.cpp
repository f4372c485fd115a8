#include <benchmark/benchmark.h>

#include "BinaryData.h"
#include "ImpulseResponseConvolution.h"
#include "ImpulseResponseLoader.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <optional>

// Cost per sample of the chain's convolutions at 48 kHz on one channel, in
// blocks of the argument's size: the equalisation response (809 samples at
// 48 kHz), a cabinet (2233), a longer cabinet (a noise decay of 4096 samples)
// and the studio room (3 s), next to JUCE's own convolution on the same
// responses (in 128-sample blocks) for reference. Each reports the length of
// its response at 48 kHz.
//
// Each block is a fresh stretch of a guitar-like signal, convolved with
// denormals flushed to zero, as the chain does on the audio thread. Fed its
// own output block after block without that (ConvolutionEqualisationFedBack),
// a convolution's signal decays into denormal numbers, which cost the
// processor many times a normal multiply-add: the figure then measures the
// CPU's denormal handling, not the convolution.

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;

    enum class Response { equalisation, cabinet, longCabinet, room };

    juce::AudioBuffer<float> responseAt48k (Response which)
    {
        if (which == Response::longCabinet)
        {
            juce::AudioBuffer<float> response (1, 4096);
            juce::Random random (2);
            for (int i = 0; i < response.getNumSamples(); ++i)
                response.setSample (0, i, (random.nextFloat() - 0.5f) * std::exp (-5.0f * (float) i / 4096.0f));
            return response;
        }

        int size = 0;
        const char* name = which == Response::equalisation ? "kestrovan_eq_wav"
                         : which == Response::cabinet      ? "cab_1_wav"
                                                           : "STUDIO_ENV_wav";
        const auto* data = BinaryData::getNamedResource (name, size);
        return ImpulseResponseLoader::load (data, (size_t) size, sampleRate, true, which == Response::cabinet);
    }

    /** A second of a guitar-like input: decaying plucks of three notes over a little noise. */
    const juce::AudioBuffer<float>& inputSecond()
    {
        static const auto signal = []
        {
            juce::AudioBuffer<float> buffer (1, (int) sampleRate);
            juce::Random random (5);
            const float notes[] { 110.0f, 146.83f, 196.0f };
            const auto noteLength = buffer.getNumSamples() / 3;
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto note = juce::jmin (2, i / noteLength);
                const auto t = (float) (i - note * noteLength) / (float) sampleRate;
                const auto pluck = 0.3f * std::exp (-6.0f * t)
                                 * std::sin (juce::MathConstants<float>::twoPi * notes[note] * t);
                buffer.setSample (0, i, pluck + 0.001f * (random.nextFloat() - 0.5f));
            }
            return buffer;
        }();
        return signal;
    }

    void setTimePerSample (benchmark::State& state, int length)
    {
        state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * length,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    /** Convolves one block per iteration, each a fresh stretch of the input, with
        denormals flushed as on the audio thread; reports the time per sample
        (the copy of the block's input included: well under 1 ns per sample). */
    template <typename Convolution>
    void processBlocks (benchmark::State& state, Convolution& convolution, int length)
    {
        const auto& input = inputSecond();
        const auto lastStart = input.getNumSamples() - length;
        juce::AudioBuffer<float> block (1, length);
        juce::dsp::AudioBlock<float> audio (block);
        const juce::ScopedNoDenormals noDenormals;

        int start = 0;
        for (auto _ : state)
        {
            block.copyFrom (0, 0, input, 0, start, length);
            start = start + length <= lastStart ? start + length : 0;
            convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        setTimePerSample (state, length);
    }

    /** The share of the block's samples that are denormal numbers. */
    double denormalShare (const juce::AudioBuffer<float>& block)
    {
        int count = 0;
        for (int i = 0; i < block.getNumSamples(); ++i)
            count += std::fpclassify (block.getSample (0, i)) == FP_SUBNORMAL ? 1 : 0;
        return (double) count / block.getNumSamples();
    }

    void runOurs (benchmark::State& state, Response which)
    {
        const auto response = responseAt48k (which);
        const auto length = (int) state.range (0);
        ImpulseResponseConvolution convolution;
        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) length, 1 };
        convolution.prepare (spec, response.getNumSamples(), which == Response::room ? 4096 : 0,
                             which == Response::cabinet || which == Response::longCabinet);
        convolution.loadResponse (response);
        processBlocks (state, convolution, length);
        state.counters["response_samples"] = response.getNumSamples();
    }

    /** The same response in partitions of the block size alone (the engine's
        partitioning before its partitions grew along the response). */
    class UniformAtBlockSize
    {
    public:
        UniformAtBlockSize (const juce::AudioBuffer<float>& response, int length)
        {
            convolution.prepare (juce::jlimit (16, 1024, juce::nextPowerOfTwo (length)), response.getNumSamples(), 1,
                                 UniformPartitionedConvolution::Timing::immediate);
            convolution.setResponse (0, response.getArrayOfReadPointers(), response.getNumChannels(), 0,
                                     response.getNumSamples());
        }

        void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
        {
            auto* samples = context.getOutputBlock().getChannelPointer (0);
            const int sets[] { 0 };
            float* outputs[] { samples };
            convolution.process (0, samples, (int) context.getOutputBlock().getNumSamples(), sets, outputs, 1);
        }

    private:
        UniformPartitionedConvolution convolution;
    };

    void runUniform (benchmark::State& state, Response which)
    {
        const auto length = (int) state.range (0);
        UniformAtBlockSize convolution (responseAt48k (which), length);
        processBlocks (state, convolution, length);
    }

    void runJuce (benchmark::State& state, Response which)
    {
        auto response = responseAt48k (which);
        juce::dsp::Convolution convolution = which == Response::room
                                               ? juce::dsp::Convolution (juce::dsp::Convolution::NonUniform { 4096 })
                                               : juce::dsp::Convolution();
        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 1 };
        convolution.loadImpulseResponse (std::move (response), sampleRate, juce::dsp::Convolution::Stereo::no,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        convolution.prepare (spec);
        processBlocks (state, convolution, blockSize);
    }
}

/** One block of a sine convolved in place again and again, so that the
    convolution hears its own output, with denormals flushed or not (the second
    argument): the signal decays into denormals, and without flushing the time
    is the processor's denormal handling. Also reports the share of denormal
    samples in the last block, and its peak. */
static void ConvolutionEqualisationFedBack (benchmark::State& state)
{
    const auto response = responseAt48k (Response::equalisation);
    const auto length = (int) state.range (0);
    ImpulseResponseConvolution convolution;
    convolution.prepare ({ sampleRate, (juce::uint32) length, 1 }, response.getNumSamples(), 0, false);
    convolution.loadResponse (response);

    juce::AudioBuffer<float> block (1, length);
    for (int i = 0; i < length; ++i)
        block.setSample (0, i, 0.3f * std::sin (0.031f * (float) i));
    juce::dsp::AudioBlock<float> audio (block);

    std::optional<juce::ScopedNoDenormals> noDenormals;
    if (state.range (1) != 0)
        noDenormals.emplace();

    for (auto _ : state)
    {
        convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    setTimePerSample (state, length);
    state.counters["denormal_share"] = denormalShare (block);
    state.counters["last_block_peak"] = block.getMagnitude (0, 0, length);
}

static void ConvolutionEqualisation (benchmark::State& state) { runOurs (state, Response::equalisation); }
static void ConvolutionCabinet (benchmark::State& state) { runOurs (state, Response::cabinet); }
static void ConvolutionLongCabinet (benchmark::State& state) { runOurs (state, Response::longCabinet); }
static void ConvolutionRoom (benchmark::State& state) { runOurs (state, Response::room); }
static void UniformConvolutionEqualisation (benchmark::State& state) { runUniform (state, Response::equalisation); }
static void UniformConvolutionCabinet (benchmark::State& state) { runUniform (state, Response::cabinet); }
static void UniformConvolutionLongCabinet (benchmark::State& state) { runUniform (state, Response::longCabinet); }
static void JuceConvolutionEqualisation (benchmark::State& state) { runJuce (state, Response::equalisation); }
static void JuceConvolutionCabinet (benchmark::State& state) { runJuce (state, Response::cabinet); }
static void JuceConvolutionRoom (benchmark::State& state) { runJuce (state, Response::room); }

BENCHMARK (ConvolutionEqualisation)->Arg (16)->Arg (32)->Arg (128);
BENCHMARK (ConvolutionCabinet)->Arg (16)->Arg (32)->Arg (128);
BENCHMARK (ConvolutionLongCabinet)->Arg (16)->Arg (32)->Arg (128);
BENCHMARK (ConvolutionRoom)->Arg (16)->Arg (32)->Arg (128);
BENCHMARK (UniformConvolutionEqualisation)->Arg (16)->Arg (32)->Arg (128);
BENCHMARK (UniformConvolutionCabinet)->Arg (16)->Arg (32)->Arg (128);
BENCHMARK (UniformConvolutionLongCabinet)->Arg (16)->Arg (32)->Arg (128);
BENCHMARK (JuceConvolutionEqualisation);
BENCHMARK (JuceConvolutionCabinet);
BENCHMARK (JuceConvolutionRoom);
BENCHMARK (ConvolutionEqualisationFedBack)->ArgsProduct ({ { 16, 32, 128 }, { 0, 1 } })->ArgNames ({ "", "flush" });
