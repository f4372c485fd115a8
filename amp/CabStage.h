#pragma once

#include "DualIRConvolution.h"
#include "ParameterConnectedProcessor.h"

/** The speaker cabinet: a convolution with a blend of two cabinet responses
    chosen by "cab-mix" (0: the first cabinet, 1: the second). */
class CabStage : public ParameterConnectedProcessor
{
public:
    explicit CabStage (juce::AudioProcessorValueTreeState& tree);
    ~CabStage() override = default;

    void reset() override;
    void prepareStage (const juce::dsp::ProcessSpec& spec) override;
    void connectParameters() override;
    void updateParameters() override;
    void updateParametersIfChanged() override;

    bool isActive() const noexcept { return cabOn->load() >= 0.5f; }

    /** The convolution, in place. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Off, the cabinet still hears the signal (its output unused): switched
        on, it has the true recent history, neither the audio from before it
        was switched off nor a cleared one, which would come back without the
        tail of what was just played. */
    void listen (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Nothing to forget: it listened while off. */
    void startFresh() noexcept {}

    DualIRConvolution convolution;

private:
    void applyMix (float newMix) noexcept;

    std::atomic<float>* cabOn = nullptr;
    ConnectedParameter cabMix;
    juce::WavAudioFormat wavFormat;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabStage)
};
