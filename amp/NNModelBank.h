#pragma once

#include "NNModelSlot.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

/** Runs the preamp model on up to two channels: one network per channel, the
    gain knob as the network's second input (smoothed over 0.2 s), the
    network's output added to the dry signal, then a 10 Hz high-pass.
    Blocks at or below -130 dBFS are skipped and leave every state untouched.

    Weights come either from a model text (parsed here; allocates, so only off
    the audio thread) or from weights parsed beforehand (a plain copy, safe on
    the audio thread).
*/
class NNModelBank
{
public:
    static constexpr int networkTypeLstm = 0;
    static constexpr int sizeIndexHidden32 = 12;
    static constexpr int warmUpSteps = 16;
    static constexpr float silenceThresholdDb = -130.0f;

    NNModelBank();

    /** Stores the rate and block size, prepares the high-pass and the gain smoothers. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Parses a model text and loads it into both channels. On a text that
        does not parse or does not match the network shape (network type 0,
        size index 12: LSTM of 32 units), returns the error and keeps the
        previous weights. Not for the audio thread. */
    juce::Result loadModel (const char* modelText, size_t numBytes, int networkType, int sizeIndex, bool reset);

    /** Loads weights parsed beforehand into both channels, with the
        sample-rate correction of the current rate. No allocation. */
    void loadModel (const PreampModelWeights& weights, bool reset) noexcept;

    /** Clears the network states, snaps the gain smoothers to their targets
        and runs the warm-up steps. */
    void reset() noexcept;

    /** The gain input (0 .. 1) for both channels, reached over 0.2 s. */
    void setGainTarget (float gain) noexcept;

    void process (juce::AudioBuffer<float>& buffer) noexcept;

    bool hasModel() const noexcept { return modelLoaded; }
    bool isLoading() const noexcept { return loading.load(); }
    float getSampleRateCorrection() const noexcept { return slots[0].network.getDelaySamples(); }
    const PreampNetwork& getNetwork (int channel) const noexcept { return slots[(size_t) channel].network; }
    const juce::SmoothedValue<float>& getGainSmoother (int channel) const noexcept { return gainSmoothers[(size_t) channel]; }

private:
    static constexpr float gainRampSeconds = 0.2f;
    static constexpr float highPassHz = 10.0f;

    float sampleRateRatio() const noexcept;
    void runNetwork (int channel, float* samples, int numSamples) noexcept;
    void resetGainSmoother (juce::SmoothedValue<float>& smoother) noexcept;
    bool isSilent (const juce::AudioBuffer<float>& buffer) const noexcept;

    std::array<NNModelSlot, 2> slots;
    std::array<juce::SmoothedValue<float>, 2> gainSmoothers;
    int networkType = networkTypeLstm;
    int sizeIndex = sizeIndexHidden32;
    std::atomic<bool> loading { false };
    double sampleRate = 44100.0;
    const double modelSampleRate = 44100.0;
    int maximumBlockSize = 512;
    juce::dsp::StateVariableTPTFilter<float> highPass;
    bool modelLoaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NNModelBank)
};
