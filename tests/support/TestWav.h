#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** WAV files made and read in memory or on disk, for engines that take WAV bytes. */
namespace TestWav
{
    /** The bytes of a PCM WAV file holding the buffer. */
    juce::MemoryBlock makeBytes (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 24);

    /** A sound with every sample at one level, so onsets and gains are easy to read. */
    juce::MemoryBlock makeFlatBytes (float level, int numChannels, int numSamples, double sampleRate);

    /** A stereo impulse response that only scales each side: one tap at its
        start per channel, silence after. */
    juce::MemoryBlock makeScalingResponseBytes (float leftGain, float rightGain, int numSamples, double sampleRate);

    struct Contents
    {
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
        int bitsPerSample = 0;
        bool readOk = false;
    };

    /** Reads a WAV file from disk completely. */
    Contents read (const juce::File& file);
}
