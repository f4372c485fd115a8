#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

#include "PitchDetector.h"

/** The audio-side half of the tuner. While the tuner window is open it collects
    the input on the audio thread, tells whether the input is silent, hands a
    decimated analysis block to the editor through bufferReady, and mutes the
    input on request. The editor runs pitchDetector on analysisBuffer whenever
    bufferReady is set and clears the flag afterwards. */
class Tuner
{
public:
    Tuner();
    virtual ~Tuner() = default;

    /** The processor's rate truncated to whole hertz; the detector works with
        the full rate although the analysis block holds every second sample. */
    void setSampleRate (int newSampleRate) { pitchDetector.setSampleRate ((float) newSampleRate); }
    int getSampleRate() const { return (int) pitchDetector.getSampleRate(); }

    /** Audio thread, once per block, with the host buffer as it arrives. */
    void pushBuffer (juce::AudioBuffer<float>& buffer);

    /** Audio thread: appends one sample to the FIFO (pushBuffer's helper). */
    void pushSample (float sample);

    static constexpr int fifoSize = 4096;
    static constexpr int analysisSize = fifoSize / 2;
    static constexpr float silenceThreshold = 1.0e-4f;

    std::atomic<bool> silence { true };
    std::atomic<bool> open { false };
    std::atomic<bool> mute { false };
    std::atomic<bool> bufferReady { false };

    PitchDetector pitchDetector { analysisSize, 44100.0f };
    juce::AudioBuffer<float> analysisBuffer { 1, analysisSize };

private:
    void handOverFullFifo();

    std::array<float, fifoSize> fifo {};
    int fifoIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tuner)
};
