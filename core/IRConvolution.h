#pragma once

#include <juce_dsp/juce_dsp.h>

/** The studio-environment room: a convolution of the program's output. */
class IRConvolution
{
public:
    IRConvolution() = default;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (juce::AudioBuffer<float>& buffer);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRConvolution)
};
