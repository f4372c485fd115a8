#pragma once

#include "CabStage.h"
#include "InOutStage.h"
#include "KestrovanStage.h"
#include "PowerampStage.h"
#include "SwitchedStage.h"
#include "VontraLegacyUpdatedProcessor.h"

/** The Kestrovan amplifier: the base processor's routing, MIDI, tuner feed and
    standalone engines around the amp chain (input, preamp, power amp,
    equalisation, gate, cabinet, output). */
class Processor : public VontraLegacyUpdatedProcessor
{
public:
    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using VontraLegacyUpdatedProcessor::processBlock;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;

    /** The largest magnitude since the last call, leaving 0 behind (editor's meters). */
    float getInputPeakAndReset() noexcept { return inputPeak.exchange (0.0f); }
    float getOutputPeakAndReset() noexcept { return outputPeak.exchange (0.0f); }

    /** Sets both peaks to 0 and returns the previous input peak. */
    float resetPeaks() noexcept;

    InOutStage inOutStage;
    KestrovanStage kestrovanStage;
    PowerampStage powerampStage;
    CabStage cabStage;
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> outputPeak { 0.0f };

private:
    // The stage switches fade over a few milliseconds; a stage switched on starts clean.
    SwitchedStage preampSwitch;
    SwitchedStage powerAmpSwitch;
    SwitchedStage cabinetSwitch;

    void setupStateAndPresetManager();
    void runAmpChain (int numSamples) noexcept;
    void noteInputPeak (int numSamples) noexcept;
    void writeOutput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    static void raisePeak (std::atomic<float>& peak, float magnitude) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
