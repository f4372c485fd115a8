#include "IRConvolution.h"

void IRConvolution::prepare (const juce::dsp::ProcessSpec&)
{
}

void IRConvolution::process (juce::AudioBuffer<float>&)
{
}
