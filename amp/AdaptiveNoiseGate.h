#pragma once

#include <juce_dsp/juce_dsp.h>

#include "SidechainBand.h"

/** The input stage's noise gate: a downward expander with a band-limited
    sidechain. Its decision is taken on the input (detect), its gain applied much
    later in the chain (applyGain), so it closes on the amplified noise without
    hearing it. The release adapts to how steady the input is: a sustained note
    gets up to 5000 ms, a busy signal down to 150 ms.

    The detector works a block at a time, in two passes per channel. The first
    takes everything that does not need the release: the two level trackers
    of the adaptive release, eight samples at a time from their block
    response, the variability and its decay, and the sidechain's band (see
    SidechainBand). The second, once the release is set, runs the band's RMS
    detector and the envelope side by side, then the gain law over the block,
    vectorised. The gains agree with JUCE's per-sample IIR and ballistics
    filters, whose behaviour this keeps, to float rounding. A block whose
    envelope stays above the threshold throughout has gains of 1, which the
    gain pass then need not multiply by. */
class AdaptiveNoiseGate
{
public:
    AdaptiveNoiseGate();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    void setThreshold (float newThresholdDb);
    void setRatio (float newRatio);
    void setAttack (float newAttackMs);
    void setRelease (float newReleaseMs);
    void setSidechainHighPass (float frequencyHz);
    void setSidechainLowPass (float frequencyHz);
    void setAdaptiveRelease (bool shouldAdapt);

    /** The compiled forms of the detector (and its sidechain band): the
        processor's best is chosen at construction. avx2: AVX2 with fused
        multiply-adds. */
    using Kernel = SidechainBand::Kernel;

    /** Uses the given kernel when this processor runs it; false (and no change) otherwise. */
    bool useKernel (Kernel kernel) noexcept;
    static bool canRun (Kernel kernel) noexcept { return SidechainBand::canRun (kernel); }

    /** The detection pass: fills the gain buffer for every sample of the block. */
    void detect (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Multiplies every sample by the gain detect() computed for it. */
    void applyGain (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** The gain law: 1 above the threshold, (envelope / threshold)^(ratio - 1) at or below it. */
    float computeGain (float envelope) const noexcept;

    float getThresholdGain() const noexcept { return thresholdGain; }
    float getVariabilityDecayCoefficient() const noexcept { return variabilityDecayCoefficient; }
    float getVariability (int channel) const noexcept { return variability[(size_t) channel]; }
    float getEnvelopeReleaseMs() const noexcept { return envelopeReleaseMs; }
    float getGain (int channel, int sample) const noexcept { return gainBuffer.getSample (channel, sample); }
    bool hasGains() const noexcept { return gainsComputed; }

    static constexpr float shortestReleaseMs = 150.0f;
    static constexpr float longestReleaseMs = 5000.0f;
    static constexpr float variabilityDecayTimeMs = 4000.0f;
    static constexpr float fastTimeMs = 50.0f;
    static constexpr float slowTimeMs = 500.0f;

private:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    /** A level detector's per-sample factors (JUCE's ballistics filter: the
        state moves to the input by 1 - factor each sample, with the attack's
        factor while the input lies above the state). */
    struct Ballistics
    {
        float attack = 0.0f;
        float release = 0.0f;
    };

    static constexpr int group = 8;

    /** A level tracker's block response: its levels over eight samples from
        their squares and the level before. Indexed [source][sample]. */
    struct TrackerResponse
    {
        void set (float factor) noexcept;

        alignas (16) std::array<std::array<float, group>, group> fromSquare {};
        alignas (16) std::array<float, group> carry {};
    };

    /** The per-channel state of the level detectors. */
    struct ChannelState
    {
        float rms = 0.0f;
        float envelope = 0.0f;
        float fastLevel = 0.0f;
        float slowLevel = 0.0f;
    };

    void update();
    void setEnvelopeRelease (float releaseMs);
    float ballisticsFactor (float timeMs) const noexcept;
    void detectPasses (const juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples) noexcept;
    void detectPortable (const juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples) noexcept;
    void detectAvx2 (const juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples) noexcept;
    void adaptRelease (int numChannels) noexcept;
    void followLevels (const float* input, int numSamples, int channel) noexcept;
    void followEnvelope (const float* band, float* envelope, int numSamples, ChannelState& state) const noexcept;
    template <bool attackIsFaster>
    void followEnvelope (const float* band, float* envelope, int numSamples, ChannelState& state) const noexcept;
    /** Fills the gains; true when every one of them is 1. */
    bool computeGains (const float* envelope, float* gains, int numSamples) const noexcept;
    int getUsableChannels (const juce::dsp::AudioBlock<float>& block) const noexcept;

    float thresholdGain = 0.0f;
    float thresholdInverse = 0.0f;
    float currentRatio = 10.0f;
    int wholeExponent = 9;  // currentRatio - 1 when it is a whole number, else -1
    Ballistics envelopeBallistics;
    Ballistics rmsBallistics;
    float fastLevelFactor = 0.0f; // the level trackers attack and release alike
    float slowLevelFactor = 0.0f;
    TrackerResponse fastResponse, slowResponse;
    Coefficients::Ptr highPassCoefficients;
    Coefficients::Ptr lowPassCoefficients;
    SidechainBand sidechain;
    std::array<ChannelState, SidechainBand::maxChannels> channelStates {};
    float highPassFrequency = 20.0f;
    float lowPassFrequency = 20000.0f;
    double sampleRate = 44100.0;
    float thresholdDb = -100.0f;
    float ratio = 10.0f;
    float attackMs = 1.0f;
    float releaseMs = 100.0f;
    bool adaptiveRelease = false;
    juce::AudioBuffer<float> gainBuffer;
    juce::AudioBuffer<float> scratch; // two channels' sidechain band, and an envelope
    bool gainsComputed = false;
    std::array<int, 2> openSamples {}; // per channel: how many gains from the start are all 1 (0: not known)
    std::array<float, 2> variability {};
    std::array<float, 2> smoothedVariability {};
    float variabilityDecayCoefficient = 0.0f;
    int channelCount = 0;
    float envelopeReleaseMs = 100.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdaptiveNoiseGate)
};
