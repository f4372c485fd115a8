#include <gtest/gtest.h>

#include "SidechainBand.h"

#include <juce_dsp/juce_dsp.h>

TEST (SidechainBand, FollowsTwoBiquadsInSeriesAtAnyBlockSize)
{
    // Blocks that are whole groups of eight, shorter than one, and with
    // remainders, so the block response and the per-sample steps hand the
    // state to each other; high rates, where the high-pass's poles lie near 1.
    struct Case { double sampleRate; float highPassHz; float lowPassHz; int blockSize; };
    const Case cases[] = {
        { 48000.0, 300.0f, 3000.0f, 128 },
        { 48000.0, 300.0f, 3000.0f, 333 },
        { 44100.0, 20.0f, 20000.0f, 7 },
        { 96000.0, 300.0f, 3000.0f, 16 },
        { 192000.0, 300.0f, 3000.0f, 64 },
        { 8000.0, 300.0f, 3000.0f, 5 },
    };

    for (const auto kernel : { SidechainBand::Kernel::portable, SidechainBand::Kernel::avx2 })
    for (const auto& c : cases)
    {
        if (! SidechainBand::canRun (kernel))
            continue;

        SCOPED_TRACE (::testing::Message() << (kernel == SidechainBand::Kernel::avx2 ? "AVX2 kernel, " : "portable kernel, ")
                                           << c.sampleRate << " Hz, blocks of " << c.blockSize);
        using Design = juce::dsp::IIR::ArrayCoefficients<float>;
        juce::dsp::IIR::Coefficients<float>::Ptr highPass = new juce::dsp::IIR::Coefficients<float> (1, 0, 0, 1, 0, 0);
        juce::dsp::IIR::Coefficients<float>::Ptr lowPass = new juce::dsp::IIR::Coefficients<float> (1, 0, 0, 1, 0, 0);
        *highPass = Design::makeHighPass (c.sampleRate, c.highPassHz);
        *lowPass = Design::makeLowPass (c.sampleRate, c.lowPassHz);
        juce::dsp::IIR::Filter<float> referenceHigh (highPass), referenceLow (lowPass);

        auto raw = [] (const juce::dsp::IIR::Coefficients<float>& coefficients)
        {
            SidechainBand::Biquad biquad;
            std::copy_n (coefficients.getRawCoefficients(), biquad.size(), biquad.begin());
            return biquad;
        };
        SidechainBand band;
        ASSERT_TRUE (band.useKernel (kernel));
        band.setCoefficients (raw (*highPass), raw (*lowPass));

        // The same cascade in double precision: the measure of both float forms' rounding.
        const auto* h = highPass->getRawCoefficients();
        const auto* l = lowPass->getRawCoefficients();
        double exactState[4] {};
        auto exact = [&] (double x)
        {
            const auto high = h[0] * x + exactState[0];
            exactState[0] = h[1] * x - h[3] * high + exactState[1];
            exactState[1] = h[2] * x - h[4] * high;
            const auto out = l[0] * high + exactState[2];
            exactState[2] = l[1] * high - l[3] * out + exactState[3];
            exactState[3] = l[2] * high - l[4] * out;
            return out;
        };

        juce::Random random (11);
        std::vector<float> input ((size_t) c.blockSize), output ((size_t) c.blockSize);
        double worst = 0.0, worstPerSample = 0.0;

        for (int start = 0; start < 48000; start += c.blockSize)
        {
            for (int i = 0; i < c.blockSize; ++i) // a decaying tone with noise, then silence
                input[(size_t) i] = start + i < 24000 ? 0.5f * std::sin (0.07f * (float) (start + i)) + 0.1f * (random.nextFloat() - 0.5f)
                                                      : 0.0f;

            band.process (1, input.data(), output.data(), c.blockSize);

            for (int i = 0; i < c.blockSize; ++i)
            {
                const auto perSample = referenceLow.processSample (referenceHigh.processSample (input[(size_t) i]));
                const auto expected = exact (input[(size_t) i]);
                worst = std::max (worst, std::abs (output[(size_t) i] - expected));
                worstPerSample = std::max (worstPerSample, std::abs (perSample - expected));
            }
        }

        // Float rounding, not a different filter: within a few times the
        // rounding of JUCE's per-sample filters in float (7e-6 to 2e-4 here).
        EXPECT_LT (worst, 3.0 * worstPerSample + 1.0e-6);
    }
}
