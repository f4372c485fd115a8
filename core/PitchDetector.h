#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** Estimates the fundamental frequency of one analysis block of the tuner feed
    with the McLeod pitch method: a normalised square difference function over
    all lags, one key maximum per positive region, parabolic refinement, and the
    first maximum that reaches 0.93 of the highest. Message thread only. */
class PitchDetector
{
public:
    PitchDetector (int blockSize, float initialSampleRate);

    /** The frequency in Hz of the block's pitch, or -1 when none was found.
        Reads size samples. */
    float getPitch (const float* samples);

    void setSampleRate (float newSampleRate) { sampleRate = newSampleRate; }
    float getSampleRate() const { return sampleRate; }
    int getSize() const { return size; }

    const juce::Array<float>& getNsdf() const { return nsdf; }
    const juce::Array<int>& getPeaks() const { return peaks; }
    const juce::Array<float>& getPeriods() const { return periods; }
    const juce::Array<float>& getAmplitudes() const { return amplitudes; }

private:
    void computeNsdf (const float* samples);
    void pickPeaks();

    static constexpr double acceptanceRatio = 0.93;
    static constexpr float lowestFrequencyHz = 42.0f;
    static constexpr float keyMaximumFloor = 0.5f;

    int size;
    std::atomic<float> sampleRate;
    juce::Array<float> nsdf;
    juce::Array<int> peaks;
    juce::Array<float> periods;
    juce::Array<float> amplitudes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchDetector)
};
