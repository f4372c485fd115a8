#pragma once

#include "AdaptiveNoiseGate.h"
#include "GainRamp.h"
#include "LowLevelSmoother.h"
#include "ParameterConnectedProcessor.h"
#include "SwitchedStage.h"
#include "Transposer.h"

/** The first and last stage of the amp chain: input gain, transposer,
    low-level smoother and noise gate on the way in; the gate's gain and the
    output gain on the way out. The chain calls its parts where they belong:

        stage.updateParametersIfChanged();   // start of the block
        stage.processInput (work);           // input gain, transposer, smoother, gate detection
        ... preamp, power amp, equalisation ...
        stage.applyGateGain (work);
        ... cabinet ...
        stage.applyOutputGain (output);

    The gate is a switched stage (on above -100 dB): its decision is taken at
    the input and its gain applied later, and the smoother in front of its
    detection fades in and out with it. */
class InOutStage : public ParameterConnectedProcessor
{
public:
    explicit InOutStage (juce::AudioProcessorValueTreeState& tree);
    ~InOutStage() override = default;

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
    /** The gate's gain as a switched stage; switched on, the gate starts clean. */
    struct GateGain
    {
        InOutStage& owner;
        bool isActive() const noexcept { return owner.isGateEnabled(); }
        void startFresh() noexcept { owner.gate.reset(); }
        void process (juce::AudioBuffer<float>& buffer) noexcept;
    };

    /** The smoother as a switched stage beside the gate: it changes the
        signal itself, so it fades in and out with the gate's gain instead of
        stopping when the gain's fade ends. */
    struct Smoothing
    {
        InOutStage& owner;
        bool isActive() const noexcept { return owner.isGateEnabled(); }
        void startFresh() noexcept { owner.smoother.clearHistory(); }
        void process (juce::AudioBuffer<float>& buffer) noexcept { owner.smoother.process (buffer); }
    };

    GateGain gateGain { *this };
    Smoothing smoothing { *this };
    SwitchedStage gateSwitch;
    SwitchedStage smootherSwitch;
    int transposeSemitones = 0;
    // Steps of the gains ramp over a fixed time, whatever the block size.
    GainRamp inputGainRamp;
    GainRamp outputGainRamp;
    ConnectedParameter gateThreshold;
    ConnectedParameter inputTranspose;
    std::atomic<float>* inputGain = nullptr;
    std::atomic<float>* outputGain = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InOutStage)
};
