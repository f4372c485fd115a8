#pragma once

#include "ImpulseResponseConvolution.h"

#include <juce_dsp/juce_dsp.h>

/** The studio-environment room: the program's output convolved with a fixed
    stereo room response, then raised by 5 dB. The response is decoded and
    resampled to the device rate while the room is prepared, so it is in
    place from the first block on; processing allocates nothing. The room
    runs in partitions that grow from the block size along the response, to
    at most 4096 samples (zero latency throughout). */
class IRConvolution
{
public:
    IRConvolution();

    /** Uses these WAV bytes as the room response from the next prepare on,
        instead of the embedded one. The bytes must outlive this object. */
    void setResponseData (const void* wavData, size_t sizeInBytes);

    /** Loads the room response, resampled to the processing rate, and prepares the convolution. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Audio thread: convolves the whole buffer in place, then applies +5 dB
        (the gain also applies when there is no response). */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    int getResponseLength() const noexcept { return convolution.getResponseLength(); }

    static constexpr int longestPartition = 4096;
    static constexpr float roomGain = 1.7782794f; // +5 dB

private:
    ImpulseResponseConvolution convolution;
    const void* responseData = nullptr;
    size_t responseSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRConvolution)
};
