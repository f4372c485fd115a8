#include "Processor.h"

#include "DecibelGain.h"
#include "Editor.h"
#include "HostType.h"

Processor::Processor()
    : inOutStage (parameters),
      kestrovanStage (parameters),
      powerampStage (parameters),
      cabStage (parameters)
{
    setupStateAndPresetManager();

    if (! (hostType().isProTools() && wrapperType == wrapperType_AAX))
        presetManager.loadInitialState();
}

Processor::~Processor() = default;

void Processor::setupStateAndPresetManager()
{
    // Both hooks leave the state as it is: this product stores nothing beyond its parameters.
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

float Processor::resetPeaks() noexcept
{
    outputPeak.exchange (0.0f);
    return inputPeak.exchange (0.0f);
}

void Processor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The shared preparation: spec, work buffer, tuner, standalone engines, the editor's callback.
    VontraLegacyUpdatedProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    inOutStage.prepareStage (processSpec);
    kestrovanStage.prepareStage (processSpec);
    setLatencySamples (kestrovanStage.getLatencySamples()); // the preamp's rate conversion (none at 44.1 kHz)
    powerampStage.prepareStage (processSpec);
    cabStage.prepareStage (processSpec);

    preampSwitch.prepare (processSpec, kestrovanStage.isActive());
    powerAmpSwitch.prepare (processSpec, powerampStage.isActive());
    cabinetSwitch.prepare (processSpec, cabStage.isActive());
}

void Processor::reset()
{
    inOutStage.reset();
    kestrovanStage.reset();
    powerampStage.reset();
    cabStage.reset();

    for (auto* stageSwitch : { &preampSwitch, &powerAmpSwitch, &cabinetSwitch })
        stageSwitch->reset();
}

void Processor::raisePeak (std::atomic<float>& peak, float magnitude) noexcept
{
    auto stored = peak.load();
    while (magnitude > stored && ! peak.compare_exchange_weak (stored, magnitude)) {}
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    if (! beginBlock (buffer, midiMessages))
    {
        inputPeak.store (0.0f);
        outputPeak.store (0.0f);
        return;
    }

    const auto numSamples = buffer.getNumSamples();
    runAmpChain (numSamples);
    writeOutput (buffer, numSamples);

    if (isStandalone())
        processStandaloneEngines (buffer);
}

void Processor::runAmpChain (int numSamples) noexcept
{
    // Each stage's parameters are applied before it runs, never within a block.
    auto& work = workBuffer;

    inOutStage.updateParametersIfChanged();
    inOutStage.processInput (work); // input gain, transposer, smoother and the gate's detection
    noteInputPeak (numSamples);

    kestrovanStage.updateParametersIfChanged();
    preampSwitch.run (kestrovanStage, work);

    powerampStage.updateParametersIfChanged();
    powerAmpSwitch.run (powerampStage, work);

    kestrovanStage.processEqualisation (work);
    inOutStage.applyGateGain (work);

    cabStage.updateParametersIfChanged();
    cabinetSwitch.run (cabStage, work);
}

void Processor::noteInputPeak (int numSamples) noexcept
{
    auto magnitude = 0.0f;
    for (int channel = 0; channel < workBuffer.getNumChannels(); ++channel)
        magnitude = juce::jmax (magnitude, peakMagnitude (workBuffer, channel, numSamples));
    raisePeak (inputPeak, magnitude);
}

void Processor::writeOutput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const auto workChannels = workBuffer.getNumChannels();
    const auto hostChannels = buffer.getNumChannels();

    if (workChannels == 1 && getTotalNumOutputChannels() == 2)
    {
        // Both outputs carry the one channel: its gain ramp is worked out once.
        inOutStage.applyOutputGain (workBuffer);
        buffer.copyFrom (0, 0, workBuffer, 0, 0, numSamples);
        if (hostChannels > 1)
            buffer.copyFrom (1, 0, workBuffer, 0, 0, numSamples);
    }
    else
    {
        inOutStage.applyOutputGain (workBuffer);
        buffer.copyFrom (0, 0, workBuffer, 0, 0, numSamples);

        if (hostChannels > 1 && getTotalNumOutputChannels() > 1)
            buffer.copyFrom (1, 0, workBuffer, workChannels == 2 ? 1 : 0, 0, numSamples);
        else if (workChannels == 2)
            buffer.addFrom (0, 0, workBuffer, 1, 0, numSamples);
    }

    // Only output channels count: a second input channel of a one-output layout is no output.
    auto magnitude = 0.0f;
    for (int channel = 0; channel < juce::jmin (hostChannels, getTotalNumOutputChannels()); ++channel)
        magnitude = juce::jmax (magnitude, peakMagnitude (buffer, channel, numSamples));
    raisePeak (outputPeak, magnitude);
}

// The plug-in creation function that every wrapper calls.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Processor();
}
