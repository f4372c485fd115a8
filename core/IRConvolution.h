#pragma once

#include <juce_dsp/juce_dsp.h>

/** The studio-environment room: the program's output convolved with a fixed
    stereo room response, then raised by 5 dB. The response is loaded and
    resampled to the device rate on the convolution's own loader thread. */
class IRConvolution
{
public:
    IRConvolution();

    /** Uses these WAV bytes as the room response from the next prepare on,
        instead of the embedded one. The bytes must outlive this object. */
    void setResponseData (const void* wavData, size_t sizeInBytes);

    /** Loads the room response (asynchronously), then prepares the convolution. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Audio thread: convolves the whole buffer in place, then applies +5 dB;
        the gain applies also while the response is still loading. */
    void process (juce::AudioBuffer<float>& buffer);

    static constexpr int headSizeInSamples = 4096;
    static constexpr float roomGain = 1.7782794f; // +5 dB

private:
    juce::dsp::Convolution convolution { juce::dsp::Convolution::NonUniform { headSizeInSamples } };
    const void* responseData = nullptr;
    size_t responseSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRConvolution)
};
