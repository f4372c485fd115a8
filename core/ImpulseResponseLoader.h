#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Turns impulse-response audio into the response a convolution runs with,
    the way JUCE's convolution prepares a response, so the chain sounds as it
    did when that convolution ran it: at most two channels (one unless
    stereo), resampled to the processing rate (see resample), then either normalised (the louder channel's energy set to 1/64) or scaled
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

    /** Resamples from sourceRate to targetRate. Up-sampling interpolates with
        four-point Lagrange weights and starts upsampleLead source samples
        early (see upsample); down-sampling uses JUCE's ResamplingAudioSource
        with its low-pass, to round (length x targetRate / sourceRate) samples,
        at least one. Allocates. */
    static juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& response, double sourceRate,
                                              double targetRate);

    /** The response at a higher rate, each sample's four-point Lagrange kernel
        kept whole: the result starts upsampleLead source samples before the
        response (so it is that much later, 45 us for 44.1 kHz responses) and
        holds the kernel's tail after it. Keeps the level and tone of the
        source rate within 0.06 dB up to 5 kHz. Allocates. */
    static juce::AudioBuffer<float> upsample (const juce::AudioBuffer<float>& response, double sourceRate,
                                              double targetRate);

    static float lagrangeWeight (double distanceInSourceSamples) noexcept;

    /** Half the width of the interpolation kernel, in source samples. */
    static constexpr double kernelRadius = 2.0;
    static constexpr double upsampleLead = kernelRadius;
};
