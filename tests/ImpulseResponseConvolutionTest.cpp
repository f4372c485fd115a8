/*
 * Tests ImpulseResponseConvolution against a plain double-precision convolution computed sample by
 * sample. Each test builds a response, either an embedded file loaded through
 * ImpulseResponseLoader or seeded decaying noise. It prepares the convolution with the announced
 * block size, response length and head size, loads the response, and runs seeded noise through
 * convolveInBlocks. errorDecibels then measures the result against directConvolution, and it must
 * stay below -100 dB. Further tests cover block sizes that change as they go, a mono response over
 * three channels, the fade between two responses, reset, and allocation during loading and
 * processing.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "ImpulseResponseConvolution.h"
#include "ImpulseResponseLoader.h"
#include "support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    using Signal = std::vector<std::vector<float>>; // [channel][sample]

    Signal noise (int numChannels, int numSamples, int seed)
    {
        // Seeded, so every run sees the same signal; samples lie in [-0.5, 0.5).
        juce::Random random (seed);
        Signal signal ((size_t) numChannels, std::vector<float> ((size_t) numSamples));
        for (auto& channel : signal)
            for (auto& sample : channel)
                sample = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
        return signal;
    }

    /** y[n] = sum h[k] x[n - k] in double precision, channel c with response channel min (c, channels - 1). */
    Signal directConvolution (const Signal& input, const juce::AudioBuffer<float>& response)
    {
        Signal output (input.size(), std::vector<float> (input[0].size()));
        for (size_t channel = 0; channel < input.size(); ++channel)
        {
            // Channel c reads response channel jmin (c, channels - 1): with a mono response every
            // channel uses channel 0, and with two response channels a third input channel uses
            // channel 1.
            const auto* h = response.getReadPointer (juce::jmin ((int) channel, response.getNumChannels() - 1));
            const auto& x = input[channel];
            for (size_t n = 0; n < x.size(); ++n)
            {
                // Summed in double and rounded to float only once per output sample.
                double sum = 0.0;
                // Only taps with n - k >= 0 count, so samples before the start are treated as
                // zero: at n = 2 only h[0], h[1] and h[2] contribute.
                const auto taps = juce::jmin ((size_t) response.getNumSamples(), n + 1);
                for (size_t k = 0; k < taps; ++k)
                    sum += (double) h[k] * (double) x[n - k];
                output[channel][n] = (float) sum;
            }
        }
        return output;
    }

    /** Runs the convolution over the input in blocks whose sizes follow the
        list round and round, as a host would (one size: fixed blocks). */
    Signal convolveInBlocks (ImpulseResponseConvolution& convolution, const Signal& input,
                             const std::vector<int>& blockSizes)
    {
        const auto numChannels = (int) input.size();
        const auto numSamples = (int) input[0].size();
        // Copies the input only for its size; the loop overwrites every sample.
        Signal output = input;
        // One buffer sized for the largest block is reused, and each block uses only its first
        // count samples.
        juce::AudioBuffer<float> block (numChannels, *std::max_element (blockSizes.begin(), blockSizes.end()));

        // start advances by the size just used before b moves on, so sizes { 16, 3 } start blocks
        // at 0, 16, 19, 35 and so on.
        for (int start = 0, b = 0; start < numSamples; start += blockSizes[(size_t) b], b = (b + 1) % (int) blockSizes.size())
        {
            // The last block is cut to what remains: 5000 samples in blocks of 7 end with a block
            // of 2.
            const auto count = juce::jmin (blockSizes[(size_t) b], numSamples - start);
            for (int channel = 0; channel < numChannels; ++channel)
                block.copyFrom (channel, 0, input[(size_t) channel].data() + start, count);

            // The sub-block hands the convolution exactly count samples, as a host's shorter block
            // would.
            auto audio = juce::dsp::AudioBlock<float> (block).getSubBlock (0, (size_t) count);
            convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));

            for (int channel = 0; channel < numChannels; ++channel)
                std::copy_n (block.getReadPointer (channel), count, output[(size_t) channel].data() + start);
        }
        return output;
    }

    Signal convolveInBlocks (ImpulseResponseConvolution& convolution, const Signal& input, int blockSize)
    {
        return convolveInBlocks (convolution, input, std::vector<int> { blockSize });
    }

    /** Energy of the difference relative to the reference's energy, in dB. */
    double errorDecibels (const Signal& actual, const Signal& reference)
    {
        double error = 0.0, energy = 0.0;
        for (size_t channel = 0; channel < reference.size(); ++channel)
            for (size_t i = 0; i < reference[channel].size(); ++i)
            {
                const auto difference = (double) actual[channel][i] - (double) reference[channel][i];
                error += difference * difference;
                energy += (double) reference[channel][i] * reference[channel][i];
            }
        // The 1.0e-30 keeps log10 finite on an exact match and floors the result at -300 dB; -100
        // dB means the error's energy is 1e-10 of the reference's.
        return 10.0 * std::log10 (error / energy + 1.0e-30);
    }

    juce::AudioBuffer<float> embeddedResponse (const void* data, int size, double rate, bool normalise)
    {
        return ImpulseResponseLoader::load (data, (size_t) size, rate, true, normalise);
    }

    /** A stereo response long enough to need the split into head and tail. */
    juce::AudioBuffer<float> longResponse (int length)
    {
        juce::AudioBuffer<float> response (2, length);
        juce::Random random (5);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                response.setSample (channel, i, (random.nextFloat() - 0.5f) * std::exp (-3.0f * (float) i / (float) length));
        return response;
    }

    struct ResponseCase
    {
        const char* name;
        juce::AudioBuffer<float> response;
        // Passed to prepare as the head size: 0 in most cases, and 4096 for the case that splits a
        // 10,000-sample response.
        int headSize;
        // The long cases use inputs longer than their responses: 12,000 samples for 4096 and
        // 16,000 for 10,000.
        int inputLength;
    };
}

TEST (ImpulseResponseConvolution, MatchesADirectConvolutionAtEveryBlockSizeAndRate)
{
    // 3 rates x 4 responses x 9 block sizes gives 108 fresh convolutions, each prepared for the
    // block size it is then sent.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        std::vector<ResponseCase> cases;
        cases.push_back ({ "equalisation", embeddedResponse (BinaryData::kestrovan_eq_wav, BinaryData::kestrovan_eq_wavSize, rate, false), 0, 5000 });
        cases.push_back ({ "cabinet", embeddedResponse (BinaryData::cab_1_wav, BinaryData::cab_1_wavSize, rate, true), 0, 5000 });
        cases.push_back ({ "long cabinet", longResponse (4096), 0, 12000 });
        cases.push_back ({ "head and tail", longResponse (10000), 4096, 16000 });

        for (const auto& responseCase : cases)
        {
            const auto input = noise (2, responseCase.inputLength, 3);
            const auto reference = directConvolution (input, responseCase.response);

            // Sizes include single samples, odd values such as 7 and 33, and 1000, which is not a
            // power of two.
            for (int blockSize : { 1, 7, 16, 32, 33, 64, 128, 512, 1000 })
            {
                SCOPED_TRACE (::testing::Message() << responseCase.name << " at " << rate << " Hz, blocks of " << blockSize);
                ImpulseResponseConvolution convolution;
                convolution.prepare ({ rate, (juce::uint32) blockSize, 2 }, responseCase.response.getNumSamples(),
                                     responseCase.headSize, false);
                ASSERT_TRUE (convolution.loadResponse (responseCase.response));

                EXPECT_LT (errorDecibels (convolveInBlocks (convolution, input, blockSize), reference), -100.0);
            }
        }
    }
}

TEST (ImpulseResponseConvolution, MatchesADirectConvolutionWhenTheHostChangesTheBlockSizeAsItGoes)
{
    constexpr double rate = 48000.0;
    const std::vector<ResponseCase> cases {
        { "equalisation", embeddedResponse (BinaryData::kestrovan_eq_wav, BinaryData::kestrovan_eq_wavSize, rate, false), 0, 6000 },
        { "cabinet", embeddedResponse (BinaryData::cab_1_wav, BinaryData::cab_1_wavSize, rate, true), 0, 6000 },
        { "head and tail", longResponse (10000), 4096, 20000 },
    };

    // The sizes a host sends under the size it announced: short, odd, full and single samples mixed.
    const struct { int announced; std::vector<int> sent; } runs[] {
        { 16, { 16, 3, 16, 1, 13, 16, 16, 7 } },
        { 32, { 32, 17, 1, 32, 5, 31, 32 } },
        { 128, { 128, 16, 1, 127, 64, 33, 128, 2 } },
        { 512, { 512, 100, 16, 512, 1, 300 } },
    };

    for (const auto& responseCase : cases)
    {
        const auto input = noise (2, responseCase.inputLength, 6);
        const auto reference = directConvolution (input, responseCase.response);

        for (const auto& run : runs)
        {
            SCOPED_TRACE (::testing::Message() << responseCase.name << ", announced blocks of " << run.announced);
            ImpulseResponseConvolution convolution;
            // prepare gets the announced size, while convolveInBlocks sends the run's list round
            // and round; every sent size is at most the announced one.
            convolution.prepare ({ rate, (juce::uint32) run.announced, 2 }, responseCase.response.getNumSamples(),
                                 responseCase.headSize, true);
            ASSERT_TRUE (convolution.loadResponse (responseCase.response));

            EXPECT_LT (errorDecibels (convolveInBlocks (convolution, input, run.sent), reference), -100.0);
        }
    }
}

TEST (ImpulseResponseConvolution, AMonoResponseServesBothChannelsAndFurtherChannelsCopyTheFirst)
{
    auto response = embeddedResponse (BinaryData::cab_2_wav, BinaryData::cab_2_wavSize, 48000.0, true);
    // The test needs this cabinet file to have exactly one channel.
    ASSERT_EQ (response.getNumChannels(), 1);

    auto input = noise (3, 3000, 8);
    ImpulseResponseConvolution convolution;
    // Prepared for three channels with a one-channel response.
    convolution.prepare ({ 48000.0, 128, 3 }, response.getNumSamples(), 0, false);
    convolution.loadResponse (response);
    const auto output = convolveInBlocks (convolution, input, 128);

    // The reference covers only the first two channels, so the third input channel is dropped
    // before directConvolution.
    input.pop_back();
    const auto reference = directConvolution (input, response);
    EXPECT_LT (errorDecibels ({ output[0], output[1] }, reference), -100.0);
    // Channel 2 got different noise from channel 0, so exact equality shows its output is a copy
    // of channel 0's, not a convolution of its own input.
    EXPECT_EQ (output[2], output[0]);
}

TEST (ImpulseResponseConvolution, ANewResponseFadesInOverFiftyMillisecondsAndThenRunsAlone)
{
    constexpr double rate = 48000.0;
    for (int blockSize : { 1, 16, 32, 128, 512 })
    {
        SCOPED_TRACE (::testing::Message() << "blocks of " << blockSize);
        const auto first = embeddedResponse (BinaryData::cab_1_wav, BinaryData::cab_1_wavSize, rate, true);
        const auto second = embeddedResponse (BinaryData::cab_2_wav, BinaryData::cab_2_wavSize, rate, true);

        ImpulseResponseConvolution convolution;
        convolution.prepare ({ rate, (juce::uint32) blockSize, 1 }, first.getNumSamples(), 0, true);
        ASSERT_TRUE (convolution.loadResponse (first));
        EXPECT_FALSE (convolution.isFading()) << "nothing runs yet: no fade";

        const auto input = noise (1, 12000, 4);
        const auto withFirst = directConvolution (input, first);
        const auto withSecond = directConvolution (input, second);
        // Switch after 20 blocks, capped at 3000 samples: blocks of 1 switch at 20 and of 128 at
        // 2560, while blocks of 512 switch at 3000, which ends the first part with a block of 440.
        const auto switchAt = juce::jmin (20 * blockSize, 3000);
        // 0.05 x 48,000 = 2400 samples.
        const auto fadeLength = (int) (0.05 * rate);

        // The input is split across two calls, so the new response is loaded exactly at switchAt,
        // between blocks.
        Signal before { std::vector<float> (input[0].begin(), input[0].begin() + switchAt) };
        const auto start = convolveInBlocks (convolution, before, blockSize);

        ASSERT_TRUE (convolution.loadResponse (second));
        EXPECT_TRUE (convolution.isFading());
        // While a fade runs, another load is refused and returns false.
        EXPECT_FALSE (convolution.loadResponse (first)) << "a second change waits for the fade";

        Signal after { std::vector<float> (input[0].begin() + switchAt, input[0].end()) };
        const auto rest = convolveInBlocks (convolution, after, blockSize);
        // The 12000 - switchAt samples after the switch, at least 9000, outlast the 2400-sample
        // fade.
        EXPECT_FALSE (convolution.isFading());

        double worst = 0.0;
        for (int i = 0; i < (int) after[0].size(); ++i)
        {
            const auto n = (size_t) (switchAt + i);
            // The old response's weight falls linearly from 2399/2400 on the first sample after
            // the switch to 0 on the 2400th, and stays 0 afterwards.
            const auto oldWeight = i < fadeLength ? (double) (fadeLength - i - 1) / fadeLength : 0.0;
            // withFirst and withSecond each convolve the whole input from sample 0, so the new
            // response must already hold the input from before the switch.
            const auto expected = oldWeight * withFirst[0][n] + (1.0 - oldWeight) * withSecond[0][n];
            worst = std::max (worst, std::abs (rest[0][(size_t) i] - expected));
        }
        // An absolute tolerance per sample, since the mix is compared sample by sample rather than
        // by energy.
        EXPECT_LT (worst, 1.0e-5);
        // Before the switch the output is the first response alone.
        EXPECT_LT (errorDecibels (start, { std::vector<float> (withFirst[0].begin(), withFirst[0].begin() + switchAt) }), -100.0);
    }
}

TEST (ImpulseResponseConvolution, ResetForgetsThePastAndLoadingAndProcessingAllocateNothing)
{
    constexpr double rate = 44100.0;
    const auto response = embeddedResponse (BinaryData::cab_1_wav, BinaryData::cab_1_wavSize, rate, true);
    // 12,000 samples, split below with a 4096-sample head.
    const auto room = longResponse (12000);
    const auto input = noise (2, 20000, 9);

    // Short blocks run the time-domain head, long ones the transformed head.
    for (int blockSize : { 16, 256 })
    {
        SCOPED_TRACE (::testing::Message() << "blocks of " << blockSize);
        ImpulseResponseConvolution cabinet, longOne;
        cabinet.prepare ({ rate, (juce::uint32) blockSize, 2 }, response.getNumSamples(), 0, true);
        longOne.prepare ({ rate, (juce::uint32) blockSize, 2 }, room.getNumSamples(), 4096, true);

        cabinet.loadResponse (response);
        longOne.loadResponse (room);

        // The buffer and block are made before the counting scope, so their own allocation is not
        // counted.
        juce::AudioBuffer<float> block (2, blockSize);
        juce::dsp::AudioBlock<float> audio (block);
        {
            AllocationCounter::Scope scope;
            for (int i = 0; i < 200; ++i)
            {
                for (int channel = 0; channel < 2; ++channel)
                    block.copyFrom (channel, 0, input[(size_t) channel].data() + i * 64, blockSize);
                cabinet.process (juce::dsp::ProcessContextReplacing<float> (audio));
                // The same block goes through both in turn, so longOne processes cabinet's output.
                longOne.process (juce::dsp::ProcessContextReplacing<float> (audio));

                if (i % 50 == 10) // a fade runs while the next blocks are processed
                {
                    // Reloads the responses already in place at i = 10, 60, 110 and 160; these
                    // loads fall inside the counting scope too.
                    cabinet.loadResponse (response);
                    longOne.loadResponse (room);
                }
            }
            // No allocation at all across 200 blocks, the four reloads of each convolution and the
            // fades they start.
            EXPECT_EQ (scope.allocationsSince(), 0u);
        }

        for (auto* convolution : { &cabinet, &longOne })
        {
            // After reset each convolution must act as if freshly loaded: no fade and no memory of
            // the 200 blocks, so the whole input matches a convolution from sample 0.
            convolution->reset();
            EXPECT_FALSE (convolution->isFading());
            const auto output = convolveInBlocks (*convolution, input, blockSize);
            const auto reference = directConvolution (input, convolution == &cabinet ? response : room);
            EXPECT_LT (errorDecibels (output, reference), -100.0);
        }
    }
}
