#include <gtest/gtest.h>

#include "DirectFormFir.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

// Every kernel this CPU runs against the sum written out in double precision,
// with and without a signal added:
// tap counts the convolution uses, piece lengths from a single sample to
// several vectors with a partial one at the end, and stereo responses.
TEST (DirectFormFir, EveryKernelThisCpuRunsMatchesTheWrittenOutSum)
{
    using Set = DirectFormFir::InstructionSet;
    juce::Random random (12);

    std::vector<float> response[2];
    for (auto& channel : response)
    {
        channel.resize (128);
        for (auto& tap : channel)
            tap = random.nextFloat() - 0.5f;
    }
    const float* responseChannels[] { response[0].data(), response[1].data() };

    // History before the piece, the piece, and the samples vector loads may read past it.
    constexpr int history = 128, maxPiece = 40;
    std::vector<float> input (history + maxPiece + DirectFormFir::readPastEnd + 16);
    for (auto& sample : input)
        sample = random.nextFloat() * 2.0f - 1.0f;

    std::vector<float> addend ((size_t) maxPiece);
    for (auto& sample : addend)
        sample = random.nextFloat() - 0.5f;

    for (auto instructionSet : { Set::portable, Set::avx2, Set::avx512 })
    {
        auto* kernel = DirectFormFir::kernelFor (instructionSet);
        if (kernel == nullptr)
            continue;

        for (int numTaps : { 16, 32, 64, 128 })
            for (int length : { numTaps, numTaps - 5 })
                for (int numSamples : { 1, 7, 16, 17, 33, maxPiece })
                    for (int channel : { 0, 1 })
                    for (bool adds : { false, true })
                    {
                        SCOPED_TRACE (::testing::Message() << "kernel " << (int) instructionSet << ", " << numTaps
                                                           << " taps, response of " << length << ", " << numSamples
                                                           << " samples, channel " << channel << (adds ? ", with an addend" : ""));
                        DirectFormFir fir;
                        fir.prepare (numTaps, 2);
                        fir.useKernel (kernel);
                        fir.setResponse (1, responseChannels, 2, length);

                        const auto* x = input.data() + history;
                        std::vector<float> output ((size_t) numSamples, 99.0f);
                        fir.process (channel, x, numSamples, 1, output.data(), adds ? addend.data() : nullptr);

                        for (int i = 0; i < numSamples; ++i)
                        {
                            double sum = adds ? addend[(size_t) i] : 0.0;
                            for (int k = 0; k < length; ++k)
                                sum += (double) response[channel][(size_t) k] * (double) x[i - k];
                            ASSERT_NEAR (output[(size_t) i], sum, 1.0e-5) << "sample " << i;
                        }
                    }
    }
}
