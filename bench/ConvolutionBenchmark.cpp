#include <benchmark/benchmark.h>

#include "BinaryData.h"
#include "ImpulseResponseConvolution.h"
#include "ImpulseResponseLoader.h"

#include <juce_dsp/juce_dsp.h>

// Cost per sample of the chain's convolutions at 48 kHz in 128-sample blocks,
// on one channel: the equalisation response (805 samples at 48 kHz), the
// cabinet (1114) and the studio room (4.4 s, split into a head and a tail),
// next to JUCE's own convolution on the same responses for reference.

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;

    enum class Response { equalisation, cabinet, room };

    juce::AudioBuffer<float> responseAt48k (Response which)
    {
        int size = 0;
        const char* name = which == Response::equalisation ? "kestrovan_eq_wav"
                         : which == Response::cabinet      ? "cab_1_wav"
                                                           : "STUDIO_ENV_wav";
        const auto* data = BinaryData::getNamedResource (name, size);
        return ImpulseResponseLoader::load (data, (size_t) size, sampleRate, true, which == Response::cabinet);
    }

    juce::AudioBuffer<float> signalBlock()
    {
        juce::AudioBuffer<float> block (1, blockSize);
        for (int i = 0; i < blockSize; ++i)
            block.setSample (0, i, 0.3f * std::sin (0.031f * (float) i));
        return block;
    }

    /** Convolves one block per iteration and reports the time per sample. */
    template <typename Convolution>
    void processBlocks (benchmark::State& state, Convolution& convolution)
    {
        auto block = signalBlock();
        juce::dsp::AudioBlock<float> audio (block);

        for (auto _ : state)
        {
            convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void runOurs (benchmark::State& state, Response which)
    {
        const auto response = responseAt48k (which);
        ImpulseResponseConvolution convolution;
        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 1 };
        convolution.prepare (spec, response.getNumSamples(), which == Response::room ? 4096 : 0,
                             which == Response::cabinet);
        convolution.loadResponse (response);
        processBlocks (state, convolution);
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
        processBlocks (state, convolution);
    }
}

static void ConvolutionEqualisation (benchmark::State& state) { runOurs (state, Response::equalisation); }
static void ConvolutionCabinet (benchmark::State& state) { runOurs (state, Response::cabinet); }
static void ConvolutionRoom (benchmark::State& state) { runOurs (state, Response::room); }
static void JuceConvolutionEqualisation (benchmark::State& state) { runJuce (state, Response::equalisation); }
static void JuceConvolutionCabinet (benchmark::State& state) { runJuce (state, Response::cabinet); }
static void JuceConvolutionRoom (benchmark::State& state) { runJuce (state, Response::room); }

BENCHMARK (ConvolutionEqualisation);
BENCHMARK (ConvolutionCabinet);
BENCHMARK (ConvolutionRoom);
BENCHMARK (JuceConvolutionEqualisation);
BENCHMARK (JuceConvolutionCabinet);
BENCHMARK (JuceConvolutionRoom);
