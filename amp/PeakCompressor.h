#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

/** The compressor in front of the preamp network: JUCE's compressor (a peak
    envelope with attack and release, then gain = (envelope / threshold)^(1/ratio - 1)
    above the threshold), with the same coefficients and the same arithmetic
    sample for sample, run over a whole channel with its envelope in a local
    instead of through two calls per sample. Up to two channels. */
class PeakCompressor
{
public:
    PeakCompressor();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    void setThreshold (float decibels);
    void setRatio (float newRatio);
    void setAttack (float milliseconds);
    void setRelease (float milliseconds);

    /** One channel (0 or 1) of samples, in place. */
    void process (int channel, float* samples, int numSamples) noexcept;

    /** One sample of one channel, as JUCE's processSample. */
    float processSample (int channel, float input) noexcept;

    static constexpr int maxChannels = 2;

private:
    void update();
    float limitedCoefficient (float milliseconds) const noexcept;

    float thresholdDb = 0.0f, ratio = 1.0f, attackMs = 1.0f, releaseMs = 100.0f;
    float threshold = 1.0f, thresholdInverse = 1.0f, ratioInverse = 1.0f;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    double sampleRate = 44100.0;
    double expFactor = -0.142; // JUCE's ballistics filter's starting value
    std::array<float, maxChannels> envelopes {};
};
