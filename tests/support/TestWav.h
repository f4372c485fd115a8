#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** WAV files made and read in memory or on disk, for engines that take WAV bytes. */
namespace TestWav
{
    /** The bytes of a PCM WAV file holding the buffer. */
    juce::MemoryBlock makeBytes (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 24);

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
