#pragma once

#include "ParameterConnectedProcessor.h"
#include "PerChannelFilter.h"

/** The power amplifier's resonance (low shelf) and presence (high shelf): both
    only boost, from flat at 0 to +6 dB at 10. */
class PowerampStage : public ParameterConnectedProcessor
{
public:
    explicit PowerampStage (juce::AudioProcessorValueTreeState& tree);
    ~PowerampStage() override = default;

    void reset() override;
    void prepareStage (const juce::dsp::ProcessSpec& spec) override;
    void connectParameters() override;
    void updateParameters() override;
    void updateParametersIfChanged() override;

    /** Runs only while both the power amp and the preamp are switched on. */
    bool isActive() const noexcept;

    /** Switched on from fully off: the filters forget what they heard. */
    void startFresh() noexcept { reset(); }

    /** Resonance, then presence, in place. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    void setResonance (float knobValue) noexcept;
    void setPresence (float knobValue) noexcept;

    /** Boost in dB for a knob value: 0 .. 10 gives 0 .. +6 dB. */
    static float boostDecibels (float knobValue) noexcept { return knobValue * 0.1f * 6.0f; }

    static constexpr float resonanceCornerHz = 100.0f;
    static constexpr float presenceCornerHz = 3000.0f;
    static constexpr float shelfQ = 0.7f;

    PerChannelFilter resonanceFilter;
    PerChannelFilter presenceFilter;

private:
    double sampleRate = 44100.0;
    std::atomic<float>* stompOn = nullptr;
    std::atomic<float>* powerAmpOn = nullptr;
    ConnectedParameter resonance;
    ConnectedParameter presence;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerampStage)
};
