#pragma once

#include "ModelRateConverter.h"
#include "NNModelBank.h"
#include "PeakCompressor.h"
#include "PreampModelLibrary.h"

#include <limits>
#include <vector>

/** The preamp's distortion: a compressor in front of the neural preamp model,
    with two model banks used alternately so that a change of model crossfades
    from the old model to the new one.

    The networks always run at the rate they were trained at (44.1 kHz): at
    any other host rate the compressed signal is converted to it and back
    (ModelRateConverter), which delays the preamp by getLatencySamples().

    A change of model fades over a fixed 10 ms (raised cosine) whatever the
    block size, and the model switched in has heard the signal: it starts from
    the state silence leaves it in and is run, unheard, over the last 20 ms of
    the input first. A change asked for during a fade waits for its end.

    The four models are parsed once when this is built; choosing a model on
    the audio thread copies ready weights into the idle bank.
*/
class VontraNNDistortionFullGain : public juce::dsp::ProcessorBase
{
public:
    static constexpr double crossfadeSeconds = 0.01;
    static constexpr double leadInSeconds = 0.02;

    explicit VontraNNDistortionFullGain (PreampModelLibrary::ResourceLookup lookup = PreampModelLibrary::findEmbeddedResource);
    ~VontraNNDistortionFullGain() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override;

    /** The gain knob (0 .. gain range) for both banks. */
    void setGain (float knobValue) noexcept;

    /** Loads the model of the given switches: into the idle bank, which
        becomes the active one and is faded in, or with loadBoth into both
        banks at once (no fade). Returns the error when that model is
        unavailable; the banks then keep what they hold. */
    juce::Result selectModel (bool boostOn, bool powerAmpOn, bool loadBoth);

    /** Processes the block in place (audio thread). */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The delay the conversion to the models' rate and back adds, in host
        samples (0 at 44.1 kHz). */
    int getLatencySamples() const noexcept { return converter.getLatencySamples(); }

    /** The rate the networks run at. */
    static constexpr double getModelSampleRate() noexcept { return ModelRateConverter::modelRate; }

    const PreampModelLibrary& getModelLibrary() const noexcept { return *library; }
    const NNModelBank& getBank (int index) const noexcept { return banks[(size_t) index]; }
    const ModelRateConverter& getConverter() const noexcept { return converter; }
    int getActiveBank() const noexcept { return activeBank; }

    /** True from a change of model until its fade has ended. */
    bool isCrossfading() const noexcept { return crossfadeStarting || crossfadeDone < crossfadeCurve.size(); }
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
    /** A model chosen during a fade, loaded when the fade ends. */
    struct WaitingModel
    {
        const PreampModelWeights* weights = nullptr;
        const PreampRestingStates* resting = nullptr;
        float outputGainDb = 0.0f;
    };

    void loadIntoBoth (const PreampModelWeights& weights, const PreampRestingStates* resting, float gainDb) noexcept;
    void switchTo (const WaitingModel& model) noexcept;
    void compress (juce::AudioBuffer<float>& buffer) noexcept;
    void processStretch (juce::AudioBuffer<float>& buffer) noexcept;
    void runModels (juce::AudioBuffer<float>& buffer) noexcept;
    void runBank (int bankIndex, juce::AudioBuffer<float>& buffer) noexcept;
    void leadIn (int numChannels) noexcept;
    void keepRecentInput (const juce::AudioBuffer<float>& buffer) noexcept;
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
    ModelRateConverter converter;
    juce::AudioBuffer<float> modelRateBlock;
    int preparedChannels = 0;
    int preparedBlockSize = 1;

    // The fade between the banks, in samples at the models' rate.
    std::vector<float> crossfadeCurve;
    size_t crossfadeDone = 0;
    bool crossfadeStarting = false;
    WaitingModel waitingModel;
    juce::AudioBuffer<float> crossfadeOld, crossfadeNew;

    // The last leadInSeconds of compressed input at the models' rate (a ring)
    // and the lead-in's copy of it in order.
    juce::AudioBuffer<float> recentInput, leadInBlock;
    int recentInputEnd = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VontraNNDistortionFullGain)
};
