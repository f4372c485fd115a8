#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Records the program's output into a WAV file on its own writer thread. */
class AudioRecorder
{
public:
    AudioRecorder();
    ~AudioRecorder();

    void setSampleRate (double newSampleRate) { sampleRate = newSampleRate; }
    bool isRecording() const { return false; }

    /** Audio thread: passes the block to the active writer. */
    void write (const float* const* channels, int numSamples);

private:
    juce::TimeSliceThread thread { "Recording Thread" };
    double sampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRecorder)
};
