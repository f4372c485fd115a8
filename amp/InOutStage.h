#pragma once

#include "AdaptiveNoiseGate.h"
#include "LowLevelSmoother.h"
#include "ParameterConnectedProcessor.h"
#include "StageSwitchFade.h"
#include "Transposer.h"

/** The first and last stage of the amp chain: input gain, transposer,
    low-level smoother and noise gate on the way in; the gate's gain and the
    output gain on the way out. Its own process() only picks up parameter
    changes; the chain calls its parts where they belong:

        stage.process (context);          // start of the block
        stage.processInput (work);        // input gain, transposer, smoother, gate detection
        ... preamp, power amp, equalisation ...
        stage.applyGateGain (work);
        ... cabinet ...
        stage.applyOutputGain (output);
*/
class InOutStage : public ParameterConnectedProcessor
{
public:
    explicit InOutStage (juce::AudioProcessorValueTreeState& tree);
    ~InOutStage() override = default;

    void process (const juce::dsp::ProcessContextReplacing<float>&) override { updateParametersIfChanged(); }
    void reset() override;

    void prepareStage (const juce::dsp::ProcessSpec& spec) override;

    /** Prepares a gate with the input stage's settings (ratio, times, sidechain band). */
    static void prepareGate (AdaptiveNoiseGate& gate, const juce::dsp::ProcessSpec& spec);
    void connectParameters() override;
    void updateParameters() override;
    void updateParametersIfChanged() override;

    /** Input gain ramp, then the transposer, then smoother and gate detection. */
    void processInput (juce::AudioBuffer<float>& buffer) noexcept;

    void applyInputGain (juce::AudioBuffer<float>& buffer) noexcept;
    void runTransposerIfActive (juce::AudioBuffer<float>& buffer) noexcept;
    void runGateDetectionIfEnabled (juce::AudioBuffer<float>& buffer) noexcept;
    void applyGateGain (juce::AudioBuffer<float>& buffer) noexcept;
    void applyOutputGain (juce::AudioBuffer<float>& buffer) noexcept;

    /** The smoother and both gate passes run only above -100 dB (and while
        the gate's gain fades out after it was switched off). */
    bool isGateEnabled() const noexcept { return gateThreshold.lastAppliedValue > gateOffThresholdDb; }
    float getAppliedGateThreshold() const noexcept { return gateThreshold.lastAppliedValue; }
    int getTransposeSemitones() const noexcept { return transposeSemitones; }

    AdaptiveNoiseGate& getGate() noexcept { return gate; }
    LowLevelSmoother& getSmoother() noexcept { return smoother; }
    Transposer& getTransposer() noexcept { return transposer; }

    static constexpr float gateOffThresholdDb = -100.0f;
    static constexpr float smootherLevel = 0.7f;

private:
    void applyGateThreshold (float thresholdDb);
    void applyTranspose (float rawSemitones) noexcept;
    static int semitonesFor (float rawSemitones) noexcept;

    AdaptiveNoiseGate gate;
    LowLevelSmoother smoother;
    Transposer transposer;
    // Switching the gate on or off fades its gain in or out; switched on, it starts clean.
    StageSwitchFade gateSwitch;
    bool gateRuns = false;
    int transposeSemitones = 0;
    float previousInputGainDb = -100.0f;
    float previousOutputGainDb = -100.0f;
    ConnectedParameter gateThreshold;
    ConnectedParameter inputTranspose;
    std::atomic<float>* inputGain = nullptr;
    std::atomic<float>* outputGain = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InOutStage)
};
