#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Mixes sample-accurate metronome clicks into the program's output. */
class MetronomeEngine
{
public:
    MetronomeEngine() = default;

    void prepare (double newSampleRate) { sampleRate = newSampleRate; }
    void process (juce::AudioBuffer<float>& buffer);
    int getTempo() const { return tempo; }

private:
    double sampleRate = 44100.0;
    int tempo = 120;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeEngine)
};
