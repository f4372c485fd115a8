#pragma once

#include "NNModelBank.h"
#include "PeakCompressor.h"
#include "PreampModelLibrary.h"

#include <limits>

/** The preamp's distortion: a compressor in front of the neural preamp model,
    with two model banks used alternately so a change of model crossfades over
    one block from the old model to the new one.

    The four models are parsed once when this is built; choosing a model on
    the audio thread copies ready weights into the idle bank.
*/
class VontraNNDistortionFullGain : public juce::dsp::ProcessorBase
{
public:
    explicit VontraNNDistortionFullGain (PreampModelLibrary::ResourceLookup lookup = PreampModelLibrary::findEmbeddedResource);
    ~VontraNNDistortionFullGain() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override;

    /** The gain knob (0 .. gain range) for both banks. */
    void setGain (float knobValue) noexcept;

    /** Loads the model of the given switches: into a newly active bank, or
        with loadBoth into both banks. Returns the error when that model is
        unavailable; the banks then keep what they hold. */
    juce::Result selectModel (bool boostOn, bool powerAmpOn, bool loadBoth);

    /** Flips the active bank, loads the weights and their resting states
        into it (and with loadBoth into the other bank too) and crossfades on
        the next block. */
    void loadModel (const PreampModelWeights& weights, const PreampRestingStates* resting, bool loadBoth) noexcept;

    /** Processes the block in place (audio thread). */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    const PreampModelLibrary& getModelLibrary() const noexcept { return *library; }
    const NNModelBank& getBank (int index) const noexcept { return banks[(size_t) index]; }
    int getActiveBank() const noexcept { return activeBank; }
    bool isCrossfadePending() const noexcept { return crossfadePending; }
    float getOutputGainDb (int bankIndex) const noexcept { return outputGainDb[(size_t) bankIndex]; }

private:
    static constexpr float compressorThresholdDb = -3.0f;
    static constexpr float compressorReleaseMs = 150.0f;
    static constexpr float compressorRatio = 100.0f;
    static constexpr float compressorAttackMs = 10.0f;

    static float gainFromDecibels (float decibels) noexcept;

    /** A bank's gain factor, worked out again only when its decibels change
        (a power per block is a noticeable share of a short block). */
    struct CachedGain
    {
        float decibels = std::numeric_limits<float>::quiet_NaN();
        float factor = 1.0f;

        float of (float newDecibels) noexcept
        {
            if (! (newDecibels == decibels))
            {
                decibels = newDecibels;
                factor = gainFromDecibels (newDecibels);
            }
            return factor;
        }
    };
    void compress (juce::AudioBuffer<float>& buffer) noexcept;
    void runBank (int bankIndex, juce::AudioBuffer<float>& buffer) noexcept;
    void crossfadeToActiveBank (juce::AudioBuffer<float>& buffer) noexcept;

    // Read only once built, so the instances of a process share the embedded models.
    std::shared_ptr<const PreampModelLibrary> library;
    std::array<float, 2> inputGainDb { 0.0f, 0.0f };
    std::array<float, 2> outputGainDb { 0.0f, 0.0f };
    std::array<CachedGain, 2> inputGains, outputGains;
    float compressorThresholdAtPreparationDb = 0.0f;
    float gainRange = 10.0f;
    PeakCompressor compressor;
    std::array<NNModelBank, 2> banks;
    juce::uint8 activeBank = 0;
    bool crossfadePending = false;
    juce::AudioBuffer<float> crossfadeOld, crossfadeNew;
    int preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraNNDistortionFullGain)
};
