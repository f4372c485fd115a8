#include "TptHighPass.h"

#include <juce_dsp/juce_dsp.h>

void TptHighPass::setCutoff (double sampleRate, float cutoffHz) noexcept
{
    // JUCE's update(), with its types: the resonance is a float, the tangent double.
    const auto resonance = static_cast<float> (1.0 / std::sqrt (2.0));
    g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate));
    r2 = static_cast<float> (1.0 / resonance);
    h = static_cast<float> (1.0 / (1.0 + r2 * g + g * g));
    gPlusR2 = g + r2;
}

void TptHighPass::snapToZero() noexcept
{
    juce::dsp::util::snapToZero (s1);
    juce::dsp::util::snapToZero (s2);
}
