#include "InOutStage.h"

#include "DecibelGain.h"
#include "PluginParameters.h"

InOutStage::InOutStage (juce::AudioProcessorValueTreeState& tree) : ParameterConnectedProcessor (tree)
{
    connectParameters();
}

void InOutStage::connectParameters()
{
    connect (gateThreshold, ParameterIds::gateThreshold);
    inputGain = getRawValue (ParameterIds::inputGain);
    outputGain = getRawValue (ParameterIds::outputGain);
    connect (inputTranspose, ParameterIds::inputTranspose);
}

void InOutStage::prepareGate (AdaptiveNoiseGate& gateToPrepare, const juce::dsp::ProcessSpec& spec)
{
    gateToPrepare.reset();
    gateToPrepare.prepare (spec);
    gateToPrepare.setRatio (10.0f);
    gateToPrepare.setAttack (5.0f);
    gateToPrepare.setRelease (250.0f);
    gateToPrepare.setSidechainHighPass (300.0f);
    gateToPrepare.setSidechainLowPass (3000.0f);
    gateToPrepare.setAdaptiveRelease (true);
}

void InOutStage::prepareStage (const juce::dsp::ProcessSpec& spec)
{
    prepareGate (gate, spec);
    inputGainRamp.prepare (spec.sampleRate);
    outputGainRamp.prepare (spec.sampleRate);

    // Reset twice, as the stage always has: each reset draws a new dither seed.
    smoother.setSampleRate (spec.sampleRate);
    smoother.reset();
    smoother.reset();
    smoother.setLevel (smootherLevel);

    transposer.prepareFilters (spec);
    transposer.pitchShifter.setPitch (Transposer::ratioForSemitones (transposeSemitones));

    // The pitch engine is costly to build: built now only when the transposer
    // is on; otherwise in the background once it is switched on.
    if (semitonesFor (inputTranspose.getCurrentValue()) != 0)
        transposer.pitchShifter.prepare (spec);
    else
        transposer.pitchShifter.prepareWithoutEngine (spec);

    updateParameters();

    gateSwitch.prepare (spec, isGateEnabled());
    smootherSwitch.prepare (spec, isGateEnabled());
}

void InOutStage::reset()
{
    gate.reset();
    smoother.reset();
    transposer.reset();
    gateSwitch.reset();
    smootherSwitch.reset();
}

void InOutStage::updateParameters()
{
    applyGateThreshold (gateThreshold.takeCurrentValue());
    applyTranspose (inputTranspose.takeCurrentValue());
}

void InOutStage::updateParametersIfChanged()
{
    if (gateThreshold.hasChanged())
        applyGateThreshold (gateThreshold.takeCurrentValue());

    if (inputTranspose.hasChanged())
        applyTranspose (inputTranspose.takeCurrentValue());
}

void InOutStage::applyGateThreshold (float thresholdDb)
{
    gate.setThreshold (thresholdDb);
}

int InOutStage::semitonesFor (float rawSemitones) noexcept
{
    // Whole semitones, truncated toward zero.
    return std::isfinite (rawSemitones) ? juce::jlimit (-12, 12, (int) rawSemitones) : 0;
}

void InOutStage::applyTranspose (float rawSemitones) noexcept
{
    const auto semitones = semitonesFor (rawSemitones);
    const auto wasBypassed = transposeSemitones == 0;

    transposeSemitones = semitones;
    transposer.pitchShifter.setPitch (Transposer::ratioForSemitones (semitones));

    // While the transpose was 0 the shifter stood still with old audio queued:
    // start afresh instead of replaying it.
    if (wasBypassed && semitones != 0)
        transposer.restartStream();
}

void InOutStage::processInput (juce::AudioBuffer<float>& buffer) noexcept
{
    applyInputGain (buffer);
    runTransposerIfActive (buffer);
    runGateDetectionIfEnabled (buffer);
}

void InOutStage::applyInputGain (juce::AudioBuffer<float>& buffer) noexcept
{
    inputGainRamp.apply (buffer, inputGain->load (std::memory_order_relaxed));
}

void InOutStage::runTransposerIfActive (juce::AudioBuffer<float>& buffer) noexcept
{
    // Rendering offline, the pitch engine is built in the block that first needs it.
    transposer.pitchShifter.setRendersOffline (parameters->processor.isNonRealtime());

    if (transposeSemitones != 0)
        transposer.processBlock (buffer);
    else
        transposer.idle (buffer.getNumSamples());
}

void InOutStage::runGateDetectionIfEnabled (juce::AudioBuffer<float>& buffer) noexcept
{
    // Switched on: nothing the gate or the smoother heard before it was switched off counts.
    if (! gateSwitch.begin (gateGain, buffer.getNumSamples()))
        return;

    smootherSwitch.run (smoothing, buffer);

    juce::dsp::AudioBlock<float> block (buffer);
    gate.detect (juce::dsp::ProcessContextReplacing<float> (block));
}

void InOutStage::applyGateGain (juce::AudioBuffer<float>& buffer) noexcept
{
    gateSwitch.process (gateGain, buffer);
}

void InOutStage::GateGain::process (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::dsp::AudioBlock<float> block (buffer);
    owner.gate.applyGain (juce::dsp::ProcessContextReplacing<float> (block));
}

void InOutStage::applyOutputGain (juce::AudioBuffer<float>& buffer) noexcept
{
    outputGainRamp.apply (buffer, outputGain->load (std::memory_order_relaxed));
}
