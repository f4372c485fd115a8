#pragma once

#include "NNModelSlot.h"
#include "PreampRestingStates.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

/** Runs the preamp model on up to two channels: one network per channel, the
    gain knob as the network's second input (smoothed over 0.2 s), the
    network's output added to the dry signal, then a 10 Hz high-pass.
    Once the input has stayed at or below -130 dBFS for a stretch of
    silenceStretchSamples, blocks at that level are skipped and leave every
    state untouched. The stretch is counted across blocks, so a lone quiet
    sample (a sine's zero in a block of one sample) is played, whatever the
    block size.

    Weights come either from a model text (parsed and settled here; allocates,
    so only off the audio thread) or from weights and resting states prepared
    beforehand (a plain copy, safe on the audio thread). A reset puts the
    networks into their resting state for the current gain, and after a
    preparation the high-pass starts settled on the networks' resting output
    too, so the first note starts from where a long silence would have left
    everything: no click.
*/
class NNModelBank
{
public:
    static constexpr int networkTypeLstm = 0;
    static constexpr int sizeIndexHidden32 = 12;
    static constexpr int warmUpSteps = 16;
    static constexpr float silenceThresholdDb = -130.0f;
    static constexpr int silenceStretchSamples = 64;

    NNModelBank();

    /** Stores the rate and block size, prepares the high-pass and the gain smoothers. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Parses a model text, finds its resting states and loads it into both
        channels. On a text that does not parse or does not match the network
        shape (network type 0, size index 12: LSTM of 32 units), returns the
        error and keeps the previous weights. Not for the audio thread. */
    juce::Result loadModel (const char* modelText, size_t numBytes, int networkType, int sizeIndex, bool reset);

    /** Loads weights parsed beforehand into both channels, with the
        sample-rate correction of the current rate. `resting` (kept by the
        caller while the model is loaded) gives the states a reset restores;
        without it a reset clears the networks. No allocation. */
    void loadModel (const PreampModelWeights& weights, const PreampRestingStates* resting, bool reset) noexcept;

    /** Snaps the gain smoothers to their targets, puts the networks into
        their resting state for that gain and runs the warm-up steps; after a
        preparation also settles the high-pass on the networks' resting output. */
    void reset() noexcept;

    /** As reset(), and the high-passes settle on the networks' resting
        output as after a preparation: a model switched in starts where a
        long silence would have left it. */
    void resetToSilence() noexcept;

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
    void runNetworks (float* left, float* right, int numSamples) noexcept;
    void resetGainSmoother (juce::SmoothedValue<float>& smoother) noexcept;
    bool isSilent (const juce::AudioBuffer<float>& buffer) const noexcept;
    bool continuesSilence (const juce::AudioBuffer<float>& buffer) noexcept;

    std::array<NNModelSlot, 2> slots;
    std::array<juce::SmoothedValue<float>, 2> gainSmoothers;
    int networkType = networkTypeLstm;
    int sizeIndex = sizeIndexHidden32;
    std::atomic<bool> loading { false };
    double sampleRate = 44100.0;
    const double modelSampleRate = 44100.0;
    int maximumBlockSize = 512;
    std::array<TptHighPass, 2> highPasses;
    bool modelLoaded = false;
    const PreampRestingStates* restingStates = nullptr;
    std::unique_ptr<PreampRestingStates> parsedRestingStates;
    bool highPassSettled = false;
    int silentSamples = 0; // how long the input has stayed silent, up to silenceStretchSamples

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NNModelBank)
};
