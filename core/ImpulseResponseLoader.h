#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Turns impulse-response audio into the response a convolution runs with,
    the way JUCE's convolution prepares a response, so the chain sounds as it
    did when that convolution ran it: at most two channels (one unless
    stereo), resampled to the processing rate with JUCE's resampling source,
    then either normalised (the louder channel's energy set to 1/64) or scaled
    by response rate / processing rate. */
class ImpulseResponseLoader
{
public:
    /** Audio read from file bytes in memory (1 or 2 channels; 0 channels when unreadable). */
    struct Audio
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
    };

    /** Reads a WAV (or another basic format) completely. */
    static Audio read (const void* data, size_t sizeInBytes);

    /** read() then prepare(): the response in these file bytes, ready for targetRate;
        no channels when the bytes are unreadable. Allocates. */
    static juce::AudioBuffer<float> load (const void* data, size_t sizeInBytes, double targetRate, bool stereo,
                                          bool normalise);

    /** The response to convolve with at targetRate. An empty response becomes a unit impulse. Allocates. */
    static juce::AudioBuffer<float> prepare (const juce::AudioBuffer<float>& response, double responseRate,
                                             double targetRate, bool stereo, bool normalise);

    /** Scales the response so that its louder channel has an energy of 1/64
        (nothing for a near-silent response). No allocation. */
    static void normalise (juce::AudioBuffer<float>& response) noexcept;

    /** Resamples from sourceRate to targetRate (JUCE's ResamplingAudioSource),
        to round (length x targetRate / sourceRate) samples, at least one. Allocates. */
    static juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& response, double sourceRate,
                                              double targetRate);
};
