#pragma once

#include "ImpulseResponseConvolution.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

/** Convolves with a blend of two impulse responses (the two speaker cabinets).

    The responses are decoded and resampled to the processing rate when the
    stage is prepared, and the blend is in place when preparation returns. A
    new mix re-blends them on the audio thread into storage reserved at
    preparation; the convolution engine, normalising it, fades over to the
    new blend within the block that loads it (or, while an earlier fade still
    runs, in the first block after it). The convolution is followed by a
    make-up gain (+12 dB, the engine normalises the response) and, away from
    44.1 kHz, a rate compensation. Nothing on the audio thread allocates. */
class DualIRConvolution
{
public:
    DualIRConvolution();
    ~DualIRConvolution();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    /** Decodes both responses at the current rate, blends and loads them. Not for the audio thread. */
    void loadImpulseResponses (const void* firstData, size_t firstSize, const void* secondData, size_t secondSize,
                               juce::WavAudioFormat& format);

    /** Reads a WAV response into the destination, resampled from its own rate to the
        target rate (0 counts as 44100). Leaves the destination as it was when the
        data is no WAV. Not for the audio thread. */
    static void decodeImpulseResponse (const void* data, size_t size, juce::AudioBuffer<float>& destination,
                                       double targetRate, juce::WavAudioFormat& format);

    /** Mix from the first response (0) to the second (1). */
    void setMix (float newMix) noexcept { mix = newMix; }
    float getMix() const noexcept { return mix; }

    /** Blends the two responses by the mix and marks the blend for loading. No allocation. */
    void updateBlend() noexcept;

    /** Hands the normalised blend to the convolution engine; the blend stays
        pending while the engine still fades to an earlier one. No allocation. */
    void loadBlend() noexcept;

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    bool isBlendPending() const noexcept { return pending; }
    /** Length of the response the engine runs with: 0 until one is loaded. */
    int getCurrentResponseSize() const noexcept { return engine.getResponseLength(); }
    const juce::AudioBuffer<float>& getBlend() const noexcept { return blend; }
    const juce::AudioBuffer<float>& getResponse (int index) const noexcept { return index == 0 ? response1 : response2; }
    float getRateCompensationDb() const noexcept { return rateCompensationDb; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** Gain that keeps the cabinet's level when the response is resampled away from 44.1 kHz. */
    static float rateCompensationDecibels (double sampleRate) noexcept;

    static constexpr double responseRate = 44100.0;
    static constexpr float makeUpGainDb = 12.0f;

private:
    ImpulseResponseConvolution engine;
    juce::AudioBuffer<float> loadBuffer { 1, 1024 };
    juce::dsp::ProcessSpec processSpec { responseRate, 128, 2 };
    bool pending = false;
    bool makeUpGainOn = false;
    float makeUpGain = 1.0f;
    float rateCompensationDb = 1.0f;
    float rateCompensationGain = 1.0f; // the two gains as factors, worked out at preparation
    float makeUpGainFactor = 1.0f;
    bool stereo = false;
    double sampleRate = 44100.0;
    double responseSampleRate = 44100.0;
    juce::AudioBuffer<float> blend { 1, 1024 };
    bool normalise = true;
    juce::AudioBuffer<float> response1 { 1, 1024 };
    juce::AudioBuffer<float> response2 { 1, 1024 };
    float mix = 0.1f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualIRConvolution)
};
