#include <gtest/gtest.h>

#include "VontraNNDistortionFullGain.h"

#include <cmath>
#include <iostream>
#include <vector>

// Switching the boost or the power amp mid-note changes the preamp's model.
// The change must sound like a short crossfade between the two models, each
// having played all along: what is left above 2 kHz once that ideal change
// (a 10 ms raised cosine) is taken away is the click, and it must be far
// below the output's peak whatever the host's block size.

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;
    constexpr float gainKnob = 2.0f;
    constexpr double sineHz = 220.0;
    const double sineAmplitude = std::pow (10.0, -24.0 / 20.0);
    constexpr double idealFadeSeconds = 0.01;
    constexpr double clickWindowSeconds = 0.06;
    constexpr double renderSeconds = 1.2;

    struct Switch
    {
        const char* name;
        bool boostBefore, powerAmpBefore, boostAfter, powerAmpAfter;
    };

    /** Two channels of the sine through the preamp; the model changes at
        sample `switchAt` (a block's start) unless it is negative. */
    juce::AudioBuffer<float> render (double rate, int blockSize, bool boost, bool powerAmp, int switchAt,
                                     bool boostAfter, bool powerAmpAfter)
    {
        VontraNNDistortionFullGain preamp;
        preamp.prepare ({ rate, (juce::uint32) blockSize, 2 });
        preamp.setGain (gainKnob);
        EXPECT_TRUE (preamp.selectModel (boost, powerAmp, true).wasOk());

        const auto length = (int) (renderSeconds * rate);
        juce::AudioBuffer<float> output (2, length);
        for (int i = 0; i < length; ++i)
            for (int channel = 0; channel < 2; ++channel)
                output.setSample (channel, i, (float) (sineAmplitude * std::sin (2.0 * pi * sineHz * i / rate)));

        for (int start = 0; start < length; start += blockSize)
        {
            if (start == switchAt)
            {
                EXPECT_TRUE (preamp.selectModel (boostAfter, powerAmpAfter, false).wasOk());
            }
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, std::min (blockSize, length - start));
            preamp.process (block);
        }
        return output;
    }

    int preampLatency (double rate, int blockSize)
    {
        VontraNNDistortionFullGain preamp;
        preamp.prepare ({ rate, (juce::uint32) blockSize, 2 });
        return preamp.getLatencySamples();
    }

    /** A fourth-order Butterworth high-pass at 2 kHz, run over the whole signal. */
    std::vector<double> above2kHz (const std::vector<double>& signal, double rate)
    {
        std::vector<double> filtered (signal);
        for (const auto q : { 0.54119610, 1.30656296 })
        {
            const auto w = 2.0 * pi * 2000.0 / rate;
            const auto alpha = std::sin (w) / (2.0 * q), cosw = std::cos (w);
            const auto a0 = 1.0 + alpha;
            const double b[] = { (1.0 + cosw) / 2.0 / a0, -(1.0 + cosw) / a0, (1.0 + cosw) / 2.0 / a0 };
            const double a[] = { -2.0 * cosw / a0, (1.0 - alpha) / a0 };
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (auto& v : filtered)
            {
                const auto y = b[0] * v + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2;
                x2 = x1;
                x1 = v;
                y2 = y1;
                y1 = y;
                v = y;
            }
        }
        return filtered;
    }

    /** The click, in dB of the output's peak. */
    double clickDb (double rate, int blockSize, const Switch& change)
    {
        const auto switchAt = (int) std::lround (rate / blockSize) * blockSize;
        const auto switched = render (rate, blockSize, change.boostBefore, change.powerAmpBefore, switchAt, change.boostAfter, change.powerAmpAfter);
        const auto before = render (rate, blockSize, change.boostBefore, change.powerAmpBefore, -1, false, false);
        const auto after = render (rate, blockSize, change.boostAfter, change.powerAmpAfter, -1, false, false);

        // The preamp's delay (nonzero where it converts rates) moves the change's sound as much.
        const auto heard = switchAt + preampLatency (rate, blockSize);
        const auto fadeLength = idealFadeSeconds * rate;
        double worst = -300.0;
        for (int channel = 0; channel < 2; ++channel)
        {
            std::vector<double> residual ((size_t) switched.getNumSamples());
            double peak = 0.0;
            for (int i = 0; i < switched.getNumSamples(); ++i)
            {
                const auto t = (i - heard) / fadeLength;
                const auto weight = t <= 0.0 ? 0.0 : t >= 1.0 ? 1.0 : 0.5 - 0.5 * std::cos (pi * t);
                const auto ideal = before.getSample (channel, i) + weight * (after.getSample (channel, i) - before.getSample (channel, i));
                residual[(size_t) i] = switched.getSample (channel, i) - ideal;
                peak = std::max (peak, (double) std::abs (switched.getSample (channel, i)));
            }

            const auto filtered = above2kHz (residual, rate);
            double largest = 0.0;
            for (auto i = (size_t) heard; i < std::min (filtered.size(), (size_t) (heard + clickWindowSeconds * rate)); ++i)
                largest = std::max (largest, std::abs (filtered[i]));
            worst = std::max (worst, 20.0 * std::log10 (largest / peak + 1.0e-15));
        }
        return worst;
    }
}

TEST (PreampModelSwitch, BoostAndPowerAmpSwitchesMidNoteDoNotClickAtAnyBlockSize)
{
    const Switch changes[] = { { "boost 0 -> 1", false, true, true, true },
                               { "power amp 1 -> 0", true, true, true, false },
                               { "boost 1 -> 0", true, false, false, false },
                               { "power amp 0 -> 1", false, false, false, true } };

    for (const auto rate : { 44100.0, 48000.0 })
        for (const auto& change : changes)
            for (const auto blockSize : { 1, 32, 128, 512, 8192 })
            {
                const auto click = clickDb (rate, blockSize, change);
                EXPECT_LT (click, -40.0) << change.name << ", block " << blockSize << ", " << rate << " Hz";
                std::cout << change.name << ", block " << blockSize << ", " << rate << " Hz: " << click << " dB\n";
            }
}
