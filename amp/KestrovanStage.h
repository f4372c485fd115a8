#pragma once

#include "GainRamp.h"
#include "ImpulseResponseConvolution.h"
#include "KestrovanToneStack.h"
#include "ParameterConnectedProcessor.h"
#include "VontraNNDistortionFullGain.h"

/** The preamp: compressor and neural model (chosen by the boost and power-amp
    switches, driven by the gain knob), then the tone stack and the volume.
    It also holds the equalisation response the chain applies to every block. */
class KestrovanStage : public ParameterConnectedProcessor
{
public:
    explicit KestrovanStage (juce::AudioProcessorValueTreeState& tree);
    ~KestrovanStage() override = default;

    void reset() override;
    void prepareStage (const juce::dsp::ProcessSpec& spec) override;
    void connectParameters() override;
    void updateParameters() override;
    void updateParametersIfChanged() override;

    /** The preamp runs only while "stomp-on" is on. */
    bool isActive() const noexcept { return stompOn->load() >= 0.5f; }

    /** The preamp in place: compressor and model, tone stack, then the volume ramp. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Puts the preamp (compressor, networks, tone stack) into its clean resting
        state, as when the preamp is switched on. No allocation. */
    void startFresh() noexcept;

    /** The delay of the preamp at the prepared rate, in samples: the networks
        run at the rate they were trained at, with the signal converted to it
        and back (0 at 44.1 kHz). */
    int getLatencySamples() const noexcept { return distortion.getLatencySamples(); }

    /** The block's input as late as the preamp's output comes (the input
        itself where the preamp adds no delay): the dry side of the preamp's
        switch fade. Call once per block the preamp runs, before process(). */
    const juce::AudioBuffer<float>& dryInput (const juce::AudioBuffer<float>& buffer) noexcept;

    /** While the preamp is off, delays the block as the preamp would, so the
        chain's delay stays the one reported to the host. */
    void bypass (juce::AudioBuffer<float>& buffer) noexcept;

    /** The fixed equalisation response and its +3 dB, whatever the switches. */
    void processEqualisation (juce::AudioBuffer<float>& buffer) noexcept;

    /** -12 .. +12 dB over the knob's 0 .. 10. */
    static float volumeDecibels (float knobValue) noexcept { return knobValue * 2.4f - 12.0f; }

    static constexpr float equalisationGain = 1.4125375f; // +3 dB

    VontraNNDistortionFullGain distortion;
    ImpulseResponseConvolution eqConvolution;
    KestrovanToneStack toneStack;
    float volumeDb = 0.0f;
    GainRamp volumeRamp { 0.0f };

private:
    void prepareEqualisation (const juce::dsp::ProcessSpec& spec);
    void selectModel (bool loadBoth);

    /** Keeps the block in the ring of recent input and writes it delayed by the preamp's latency. */
    void feedDryDelay (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& delayed) noexcept;

    /** Where the preamp converts rates, a fresh start runs it over the recent
        input first (unheard), so that its converters and networks start on
        the signal instead of ringing in from silence. */
    void warmUpOnRecentInput() noexcept;

    static constexpr double warmUpSeconds = 0.02;

    // The last warmUpSeconds of the stage's input, fed whether the preamp runs
    // or not (only where the preamp has a delay), and its copy in order.
    juce::AudioBuffer<float> recentInput, warmUpBlock;
    int recentInputEnd = 0;
    juce::AudioBuffer<float> delayedDry;

    std::atomic<float>* stompOn = nullptr;
    ConnectedParameter volume;
    ConnectedParameter gain;
    ConnectedParameter low;
    ConnectedParameter mid;
    ConnectedParameter high;
    ConnectedParameter boost;
    ConnectedParameter powerAmp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrovanStage)
};
