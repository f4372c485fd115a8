#include "Transposer.h"

void Transposer::reset()
{
    highPass1.reset();
    highPass2.reset();
    pitchShifter.reset();
}

void Transposer::prepareFilters (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    for (auto* filter : { &highPass1, &highPass2 })
    {
        filter->prepare (spec);

        if (PerChannelFilter::canDesignAt (sampleRate))
            filter->setCoefficients (juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (
                sampleRate, PerChannelFilter::limitCorner (sampleRate, highPassFrequencyHz), highPassQ));
    }
}

void Transposer::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    pitchShifter.process (buffer);

    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    highPass1.process (context);
    highPass2.process (context);
}

void Transposer::restartStream() noexcept
{
    highPass1.reset();
    highPass2.reset();
    pitchShifter.restart();
}

void Transposer::idle (int numFrames) noexcept
{
    pitchShifter.idle (numFrames);
}

float Transposer::ratioForSemitones (int semitones) noexcept
{
    return BungeePitchShifter::ratioForSemitones (semitones);
}
