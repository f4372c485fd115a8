#include <gtest/gtest.h>

#include "Processor.h"
#include "VontraNNDistortionFullGain.h"

#include <cmath>
#include <complex>
#include <iostream>
#include <functional>
#include <map>
#include <vector>

// A session moved to another sample rate must hear the same preamp: every
// model at every gain, played plucked strings, keeps the level and the tone
// (1/3-octave bands) of its 44.1 kHz render at every common host rate.

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;
    constexpr double noteSeconds = 0.35;
    constexpr double tailSeconds = 0.3;
    constexpr double highestPartialHz = 7500.0; // below 0.4 of the lowest rate, so every rate plays the same signal
    const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };

    int totalSamples (double rate) { return (int) ((std::size (notes) * noteSeconds + tailSeconds) * rate); }

    /** Six plucked strings one after the other, each a sum of slightly
        stretched partials that fade faster the higher they are, sampled at
        `rate` (each partial by a rotating phasor, so that long renders at
        high rates stay quick). */
    std::vector<double> unscaledStrings (double rate)
    {
        std::vector<double> sum ((size_t) totalSamples (rate), 0.0);
        for (size_t n = 0; n < std::size (notes); ++n)
        {
            const auto onset = (size_t) std::ceil (double (n) * noteSeconds * rate);
            const auto start = double (onset) / rate - double (n) * noteSeconds;
            for (int k = 1;; ++k)
            {
                const auto frequency = notes[n] * k * std::sqrt (1.0 + 1.0e-4 * k * k);
                if (frequency > highestPartialHz)
                    break;

                const auto decay = 1.5 + 0.9 * k;
                const auto step = std::polar (std::exp (-decay / rate), 2.0 * pi * frequency / rate);
                auto phasor = std::polar (std::sin (pi * k * 0.18) / k * std::exp (-decay * start), 2.0 * pi * frequency * start);
                for (auto i = onset; i < sum.size(); ++i, phasor *= step)
                    sum[i] += phasor.imag();
            }
        }
        return sum;
    }

    /** The strings at `rate`, their peak at -6 dBFS (the scale found at 192 kHz, used at every rate). */
    const std::vector<float>& pluckedStrings (double rate)
    {
        static const double scale = []
        {
            double peak = 0.0;
            for (auto sample : unscaledStrings (192000.0))
                peak = std::max (peak, std::abs (sample));
            return std::pow (10.0, -6.0 / 20.0) / peak;
        }();

        static std::map<double, std::vector<float>> rendered;
        auto& samples = rendered[rate];
        if (samples.empty())
            for (auto sample : unscaledStrings (rate))
                samples.push_back ((float) (scale * sample));
        return samples;
    }

    struct Model
    {
        const char* name;
        bool boost, powerAmp;
    };

    const Model models[] = { { "FLAT", false, false }, { "BOOST", true, false }, { "FLAT_PWR", false, true }, { "BOOST_PWR", true, true } };

    std::vector<float> render (VontraNNDistortionFullGain& preamp, const Model& model, float gainKnob, double rate)
    {
        constexpr int blockSize = 256;
        preamp.prepare ({ rate, (juce::uint32) blockSize, 1 });
        preamp.setGain (gainKnob);
        EXPECT_TRUE (preamp.selectModel (model.boost, model.powerAmp, true).wasOk());
        preamp.reset();

        const auto& input = pluckedStrings (rate);
        const auto length = (int) input.size();
        std::vector<float> output ((size_t) length);
        juce::AudioBuffer<float> block (1, blockSize);
        for (int start = 0; start < length; start += blockSize)
        {
            const auto count = std::min (blockSize, length - start);
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 1, count);
            for (int i = 0; i < count; ++i)
                view.setSample (0, i, input[(size_t) (start + i)]);
            preamp.process (view);
            std::copy_n (view.getReadPointer (0), count, output.begin() + start);
        }
        return output;
    }

    /** The mean square of the whole render (the same length of time at every rate), in dB. */
    double levelDb (const std::vector<float>& samples)
    {
        double sum = 0.0;
        for (auto s : samples)
            sum += (double) s * s;
        return 10.0 * std::log10 (sum / (double) samples.size() + 1.0e-30);
    }

    /** Energy per second in each 1/3-octave band from 100 Hz up to `highest` Hz, in dB. */
    std::vector<double> bandLevelsDb (const std::vector<float>& samples, double rate, double highest)
    {
        int order = 1;
        while ((1 << order) < (int) samples.size())
            ++order;
        const auto size = 1 << order;
        std::vector<float> data ((size_t) (2 * size), 0.0f);
        std::copy (samples.begin(), samples.end(), data.begin());
        juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data(), true);

        std::vector<double> bands;
        for (int k = 0;; ++k)
        {
            const auto centre = 100.0 * std::pow (2.0, k / 3.0);
            if (centre > highest * 1.001)
                break;
            const auto low = centre * std::pow (2.0, -1.0 / 6.0), high = centre * std::pow (2.0, 1.0 / 6.0);
            double energy = 0.0;
            for (auto bin = (int) std::ceil (low * size / rate); bin <= (int) std::floor (high * size / rate); ++bin)
                energy += (double) data[(size_t) bin] * data[(size_t) bin];
            bands.push_back (10.0 * std::log10 (energy / ((double) size * rate) + 1.0e-30));
        }
        return bands;
    }
}

TEST (PreampAtEveryRate, EveryModelAndGainKeepsTheLevelAndBandsOf44100Hz)
{
    VontraNNDistortionFullGain preamp;
    std::map<double, double> worstLevel, worstBand;
    for (const auto& model : models)
        for (const auto gainKnob : { 0.0f, 3.0f, 10.0f })
        {
            const auto reference = render (preamp, model, gainKnob, 44100.0);
            const auto referenceLevel = levelDb (reference);

            for (const auto rate : { 22050.0, 32000.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
            {
                const auto output = render (preamp, model, gainKnob, rate);
                const auto highest = std::min (8000.0, 0.4 * rate);
                const auto bands = bandLevelsDb (output, rate, highest);
                const auto referenceBands = bandLevelsDb (reference, 44100.0, highest);

                const auto what = std::string (model.name) + ", gain " + std::to_string (gainKnob) + ", "
                                  + std::to_string ((int) rate) + " Hz";
                EXPECT_NEAR (levelDb (output), referenceLevel, 0.3) << what;

                double furthest = 0.0;
                size_t furthestBand = 0;
                for (size_t b = 0; b < bands.size(); ++b)
                    if (std::abs (bands[b] - referenceBands[b]) > furthest)
                    {
                        furthest = std::abs (bands[b] - referenceBands[b]);
                        furthestBand = b;
                    }
                EXPECT_LT (furthest, 1.0) << what << ": the band at " << 100.0 * std::pow (2.0, furthestBand / 3.0) << " Hz";
                worstLevel[rate] = std::max (worstLevel[rate], std::abs (levelDb (output) - referenceLevel));
                worstBand[rate] = std::max (worstBand[rate], furthest);
            }
        }

    for (const auto& [rate, level] : worstLevel)
        std::cout << rate << " Hz: level within " << level << " dB, every band within " << worstBand[rate] << " dB of 44.1 kHz\n";
}

namespace
{
    /** Where an impulse comes out of `delay`, given one block at a time. */
    int impulseArrival (const std::function<void (juce::AudioBuffer<float>&)>& delay, int blockSize)
    {
        for (int start = 0; start < 8 * blockSize; start += blockSize)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            block.clear();
            if (start == 0)
                block.setSample (0, 5, 1.0f);
            delay (block);
            for (int i = 0; i < blockSize; ++i)
                if (block.getSample (0, i) == 1.0f)
                    return start + i - 5;
        }
        return -1;
    }
}

TEST (PreampAtEveryRate, TheChainReportsThePreampsDelayAndDelaysTheDrySignalAsMuch)
{
    constexpr int blockSize = 128;
    for (const auto rate : { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Processor processor;
        processor.prepareToPlay (rate, blockSize);
        auto& preamp = processor.kestrovanStage;
        const auto latency = processor.getLatencySamples();

        EXPECT_EQ (latency, preamp.getLatencySamples()) << rate;
        if (rate == 44100.0)
            EXPECT_EQ (latency, 0);
        else
            EXPECT_GT (latency, 0) << rate;
        EXPECT_LE (latency, (int) std::ceil (0.0019 * rate)) << rate;

        // The dry side of the preamp's switch fade, and the signal while it is off.
        EXPECT_EQ (impulseArrival ([&] (juce::AudioBuffer<float>& block) {
            const auto& delayed = preamp.dryInput (block);
            if (&delayed != &block)
                block.makeCopyOf (delayed);
        }, blockSize), latency) << rate;
        processor.reset();
        EXPECT_EQ (impulseArrival ([&] (juce::AudioBuffer<float>& block) { preamp.bypass (block); }, blockSize), latency) << rate;
    }
}
