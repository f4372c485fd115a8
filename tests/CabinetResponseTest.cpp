#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include "BinaryData.h"
#include "DualIRConvolution.h"
#include "ImpulseResponseLoader.h"

#include <cmath>
#include <vector>

// The two cabinet responses are miked speakers in boxes: long enough for the
// box's decay, with the notches a cone, a microphone and a cabinet make, the
// broad voicing of the product's cabinets, and the level presets rely on.
namespace
{
    struct Cabinet
    {
        const char* name;
        const char* data;
        int size;
    };

    const Cabinet cabinets[] = { { "cab_1", BinaryData::cab_1_wav, BinaryData::cab_1_wavSize },
                                 { "cab_2", BinaryData::cab_2_wav, BinaryData::cab_2_wavSize } };

    juce::AudioBuffer<float> decoded (const Cabinet& cabinet, double rate)
    {
        juce::WavAudioFormat format;
        juce::AudioBuffer<float> response;
        DualIRConvolution::decodeImpulseResponse (cabinet.data, (size_t) cabinet.size, response, rate, format);
        return response;
    }

    constexpr int fftOrder = 16;
    constexpr int fftSize = 1 << fftOrder;
    constexpr double fileRate = 44100.0;

    /** Power spectrum (bins 0 .. fftSize / 2) of channel 0. */
    std::vector<double> powerSpectrum (const juce::AudioBuffer<float>& ir)
    {
        std::vector<float> work (2 * fftSize, 0.0f);
        std::copy (ir.getReadPointer (0), ir.getReadPointer (0) + ir.getNumSamples(), work.begin());
        juce::dsp::FFT (fftOrder).performFrequencyOnlyForwardTransform (work.data(), true);
        std::vector<double> power (fftSize / 2 + 1);
        for (size_t i = 0; i < power.size(); ++i)
            power[i] = (double) work[i] * work[i];
        return power;
    }

    double binOf (double frequency) { return frequency * fftSize / fileRate; }

    /** Power averaged over a third of an octave around the frequency, in dB. */
    double thirdOctaveDb (const std::vector<double>& power, double frequency)
    {
        const auto low = (int) std::ceil (binOf (frequency * std::pow (2.0, -1.0 / 6.0)));
        const auto high = (int) std::floor (binOf (frequency * std::pow (2.0, 1.0 / 6.0)));
        double sum = 0.0;
        for (int i = low; i <= high; ++i)
            sum += power[(size_t) i];
        return 10.0 * std::log10 (sum / (high - low + 1));
    }

    struct FineStructure
    {
        double spreadDb = 0.0;
        int notches = 0;
    };

    /** Between 1 and 8 kHz, in steps of 1/96 octave: the spread (standard
        deviation) of the magnitude around its third-octave curve, and the
        number of separate dips 10 dB or more below that curve. */
    FineStructure fineStructure (const std::vector<double>& power)
    {
        std::vector<double> deviation;
        for (int step = 0; step <= 3 * 96; ++step)
        {
            const auto frequency = 1000.0 * std::pow (2.0, step / 96.0);
            const auto bin = (size_t) std::lround (binOf (frequency));
            deviation.push_back (10.0 * std::log10 (power[bin]) - thirdOctaveDb (power, frequency));
        }

        FineStructure result;
        double mean = 0.0, square = 0.0;
        bool inNotch = false;
        for (const auto d : deviation)
        {
            mean += d;
            square += d * d;
            if (d <= -10.0 && ! inNotch)
                ++result.notches;
            inNotch = d <= -10.0;
        }
        mean /= (double) deviation.size();
        result.spreadDb = std::sqrt (square / (double) deviation.size() - mean * mean);
        return result;
    }

    /** The frequency (on a fine logarithmic grid) where the third-octave curve peaks. */
    double smoothedPeak (const std::vector<double>& power, double low, double high)
    {
        double best = low, bestDb = -1.0e9;
        for (double f = low; f <= high; f *= std::pow (2.0, 1.0 / 96.0))
            if (const auto db = thirdOctaveDb (power, f); db > bestDb)
                bestDb = db, best = f;
        return best;
    }

    juce::AudioBuffer<float> riff()
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
            juce::File (KESTROVAN_SOURCE_DIR).getChildFile ("tests/data/cabinet_riff.wav").createInputStream().release(),
            true));
        juce::AudioBuffer<float> samples;
        if (reader != nullptr)
        {
            samples.setSize (1, (int) reader->lengthInSamples);
            reader->read (&samples, 0, (int) reader->lengthInSamples, 0, true, false);
        }
        return samples;
    }

    /** RMS in dB of the riff convolved with the response, normalised as the
        cabinet stage normalises it. */
    double chainLevelDb (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float> response)
    {
        ImpulseResponseLoader::normalise (response);
        const auto* x = input.getReadPointer (0);
        const auto* h = response.getReadPointer (0);
        const auto n = input.getNumSamples(), taps = response.getNumSamples();
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
        {
            double y = 0.0;
            for (int k = 0; k < taps && k <= i; ++k)
                y += (double) h[k] * x[i - k];
            sum += y * y;
        }
        return 10.0 * std::log10 (sum / n);
    }
}

TEST (CabinetResponses, LastAtLeast2048SamplesAt48kHzAndDecayBy60dBWithinThem)
{
    for (const auto& cabinet : cabinets)
    {
        const auto response = decoded (cabinet, 48000.0);
        ASSERT_GE (response.getNumSamples(), 2048) << cabinet.name;

        const int window = 240;   // 5 ms
        double loudest = 0.0, last = 0.0;
        for (int start = 0; start + window <= response.getNumSamples(); ++start)
        {
            double e = 0.0;
            for (int i = start; i < start + window; ++i)
                e += (double) response.getSample (0, i) * response.getSample (0, i);
            loudest = std::max (loudest, e);
            last = e;
        }
        EXPECT_LT (10.0 * std::log10 (last / loudest), -60.0) << cabinet.name << ": the last 5 ms";
    }
}

TEST (CabinetResponses, HaveTheNotchesOfAMikedSpeakerBetween1And8kHz)
{
    for (const auto& cabinet : cabinets)
    {
        const auto structure = fineStructure (powerSpectrum (decoded (cabinet, fileRate)));
        EXPECT_GE (structure.spreadDb, 3.0) << cabinet.name;
        EXPECT_GE (structure.notches, 3) << cabinet.name << ": notches of 10 dB or more";
    }
}

TEST (CabinetResponses, KeepTheirLowResonancePresenceAndRollOff)
{
    for (const auto& cabinet : cabinets)
    {
        const auto power = powerSpectrum (decoded (cabinet, fileRate));
        const auto low = smoothedPeak (power, 50.0, 250.0);
        EXPECT_GE (low, 80.0) << cabinet.name;
        EXPECT_LE (low, 130.0) << cabinet.name;

        const auto presence = smoothedPeak (power, 1000.0, 6000.0);
        EXPECT_GE (presence, 2000.0) << cabinet.name;
        EXPECT_LE (presence, 4000.0) << cabinet.name;

        const auto top = thirdOctaveDb (power, presence);
        EXPECT_LT (thirdOctaveDb (power, 9000.0), top - 25.0) << cabinet.name << ": no steep roll-off";
        EXPECT_LT (thirdOctaveDb (power, 12000.0), top - 45.0) << cabinet.name << ": no steep roll-off";
    }
}

TEST (CabinetResponses, PlayTheRiffAtTheLevelOfEarlierVersions)
{
    // The level of the amplified riff through the 1024-sample responses of
    // earlier versions, at the cabinet mix positions presets use most.
    struct Case { float mix; double levelDb; };
    const Case cases[] = { { 0.0f, -28.085 }, { 0.5f, -29.214 }, { 1.0f, -30.870 } };

    const auto input = riff();
    ASSERT_GT (input.getNumSamples(), 44100);
    const auto first = decoded (cabinets[0], fileRate), second = decoded (cabinets[1], fileRate);
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> blend (1, first.getNumSamples());
        blend.copyFrom (0, 0, first, 0, 0, first.getNumSamples());
        blend.applyGain (1.0f - c.mix);
        blend.addFrom (0, 0, second, 0, 0, std::min (first.getNumSamples(), second.getNumSamples()), c.mix);
        EXPECT_NEAR (chainLevelDb (input, blend), c.levelDb, 0.5) << "mix " << c.mix;
    }
}
