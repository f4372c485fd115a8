#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** Collects the input for the tuner's pitch analysis. */
class Tuner
{
public:
    Tuner() = default;

    void setSampleRate (int newSampleRate) { sampleRate = newSampleRate; }
    int getSampleRate() const { return sampleRate; }

    /** Audio thread, once per block, with the host buffer as it arrives. */
    void pushBuffer (juce::AudioBuffer<float>& buffer);

    std::atomic<bool> silence { true };
    std::atomic<bool> open { false };
    std::atomic<bool> mute { false };
    std::atomic<bool> bufferReady { false };

private:
    int sampleRate = 44100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tuner)
};
