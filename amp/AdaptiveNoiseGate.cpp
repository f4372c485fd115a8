#include "AdaptiveNoiseGate.h"

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
    juce::dsp::IIR::Coefficients<float>::Ptr makePassThroughBiquad()
    {
        // Second order from the start, so that designs never change the state size.
        return new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    }

    constexpr double minimumDesignRate = 1000.0;

    /** One step of a ballistics filter: the level moves to the input by the
        attack's or the release's factor, as JUCE's filter computes it. */
    forcedinline float followLevel (float level, float input, float attack, float release) noexcept
    {
        return input + (input > level ? attack : release) * (level - input);
    }

    /** The smoothed variability's step: a rise counts at once, a fall decays
        (v (1 - k) + smoothed k). */
    forcedinline float riseOrDecay (float smoothed, float v, float keep, float k) noexcept
    {
        return smoothed > v ? v * keep + smoothed * k : v;
    }

   #if defined (__SSE2__)
    /** mask ? ifSet : otherwise, in logical operations. */
    forcedinline __m128 pick (__m128 mask, __m128 ifSet, __m128 otherwise) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, otherwise));
    }

    /** The variability of four samples from the two trackers' mean squares:
        |fast RMS / slow RMS - 1| (the ratio 1 while the slow level is 0), at most 1. */
    forcedinline void variabilities (const float* fast, const float* slow, float* v) noexcept
    {
        const auto one = _mm_set1_ps (1.0f);
        const auto fastRms = _mm_sqrt_ps (_mm_loadu_ps (fast)), slowRms = _mm_sqrt_ps (_mm_loadu_ps (slow));
        const auto positive = _mm_cmpgt_ps (slowRms, _mm_setzero_ps());
        const auto ratio = _mm_div_ps (pick (positive, fastRms, one), pick (positive, slowRms, one));
        const auto distance = _mm_andnot_ps (_mm_set1_ps (-0.0f), _mm_sub_ps (ratio, one));
        // As jlimit (0, 1, d): 1 where 1 < d, else d (a distance is never below 0).
        _mm_storeu_ps (v, pick (_mm_cmplt_ps (one, distance), one, distance));
    }
   #else
    forcedinline void variabilities (const float* fast, const float* slow, float* v) noexcept
    {
        for (int i = 0; i < 4; ++i)
        {
            const auto fastRms = std::sqrt (fast[i]), slowRms = std::sqrt (slow[i]);
            const auto positive = slowRms > 0.0f;
            v[i] = juce::jlimit (0.0f, 1.0f, std::abs ((positive ? fastRms : 1.0f) / (positive ? slowRms : 1.0f) - 1.0f));
        }
    }
   #endif
}

AdaptiveNoiseGate::AdaptiveNoiseGate()
    : highPassCoefficients (makePassThroughBiquad()),
      lowPassCoefficients (makePassThroughBiquad())
{
    update();
}

void AdaptiveNoiseGate::prepare (const juce::dsp::ProcessSpec& spec)
{
    channelCount = (int) spec.numChannels;
    sampleRate = spec.sampleRate;

    // The RMS detector follows a rise at once and falls over 50 ms; the two
    // level trackers of the adaptive release run at their own fixed times.
    rmsBallistics = { ballisticsFactor (0.0f), ballisticsFactor (50.0f) };
    fastLevelFactor = ballisticsFactor (fastTimeMs);
    slowLevelFactor = ballisticsFactor (slowTimeMs);

    gainBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    gainBuffer.clear();
    // Row 0 holds every channel's RMS levels one after the other, row 1 an envelope.
    scratch.setSize (2, 2 * (int) spec.maximumBlockSize);

    setEnvelopeRelease (envelopeReleaseMs);
    update();

    // Per-sample factor of the variability's decay: exp(-1000 / (time ms * rate)).
    variabilityDecayCoefficient = (float) std::exp (-1000.0 / (variabilityDecayTimeMs * sampleRate));

    reset();
}

void AdaptiveNoiseGate::reset()
{
    for (auto& state : channelStates)
        state = {};
    gainBuffer.clear();
    openSamples.fill (0);
}

float AdaptiveNoiseGate::ballisticsFactor (float timeMs) const noexcept
{
    // As JUCE's ballistics filter works it out, in the same precision.
    const auto expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
    return timeMs < 1.0e-3f ? 0.0f : static_cast<float> (std::exp (expFactor / timeMs));
}

void AdaptiveNoiseGate::setThreshold (float newThresholdDb) { thresholdDb = newThresholdDb; update(); }
void AdaptiveNoiseGate::setRatio (float newRatio) { ratio = newRatio; update(); }
void AdaptiveNoiseGate::setAttack (float newAttackMs) { attackMs = newAttackMs; update(); }
void AdaptiveNoiseGate::setRelease (float newReleaseMs) { releaseMs = newReleaseMs; update(); }
void AdaptiveNoiseGate::setSidechainHighPass (float frequencyHz) { highPassFrequency = frequencyHz; update(); }
void AdaptiveNoiseGate::setSidechainLowPass (float frequencyHz) { lowPassFrequency = frequencyHz; update(); }
void AdaptiveNoiseGate::setAdaptiveRelease (bool shouldAdapt) { adaptiveRelease = shouldAdapt; update(); }

void AdaptiveNoiseGate::update()
{
    thresholdGain = thresholdDb > -200.0f ? std::pow (10.0f, thresholdDb / 20.0f) : 0.0f;
    thresholdInverse = thresholdGain > 0.0f ? 1.0f / thresholdGain : 0.0f;
    currentRatio = ratio;

    // A whole exponent (ratio 10 gives 9) is worked out by squaring instead of powf.
    const auto exponent = currentRatio - 1.0f;
    wholeExponent = exponent >= 0.0f && exponent <= 64.0f && exponent == std::floor (exponent) ? static_cast<int> (exponent) : -1;

    envelopeBallistics.attack = ballisticsFactor (attackMs);

    if (! adaptiveRelease)
        setEnvelopeRelease (releaseMs);

    if (sampleRate < minimumDesignRate)
        return;

    const auto nyquist = static_cast<float> (sampleRate) / 2.0f;
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    *highPassCoefficients = Design::makeHighPass (sampleRate, juce::jmin (nyquist, highPassFrequency));
    *lowPassCoefficients = Design::makeLowPass (sampleRate, juce::jmin (nyquist, lowPassFrequency));
}

void AdaptiveNoiseGate::setEnvelopeRelease (float newReleaseMs)
{
    envelopeReleaseMs = newReleaseMs;
    envelopeBallistics.release = ballisticsFactor (newReleaseMs);
}

float AdaptiveNoiseGate::computeGain (float envelope) const noexcept
{
    // A threshold of -200 dB or below never closes the gate.
    if (thresholdGain <= 0.0f || thresholdGain < envelope)
        return 1.0f;

    const auto base = envelope * thresholdInverse;
    if (wholeExponent < 0)
        return std::pow (base, currentRatio - 1.0f);

    // base^n by squaring: a few roundings, within a few units in the last place of powf.
    auto result = 1.0f;
    auto power = base;
    for (auto n = wholeExponent; n > 0; n >>= 1)
    {
        if ((n & 1) != 0)
            result *= power;
        power *= power;
    }
    return result;
}

int AdaptiveNoiseGate::getUsableChannels (const juce::dsp::AudioBlock<float>& block) const noexcept
{
    // The per-channel state covers two channels and the channels prepared.
    return juce::jmin ((int) block.getNumChannels(), channelCount, (int) variability.size(),
                       gainBuffer.getNumChannels());
}

void AdaptiveNoiseGate::detect (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    gainsComputed = true;

    if (context.isBypassed)
        return;

    const auto& block = context.getOutputBlock();
    jassert ((int) block.getNumSamples() <= gainBuffer.getNumSamples());
    const auto numChannels = getUsableChannels (block);
    const auto numSamples = juce::jmin ((int) block.getNumSamples(), gainBuffer.getNumSamples());

    // Everything that does not wait for the release: the variability and the
    // sidechain's RMS level, in one pass per channel.
    for (int channel = 0; channel < numChannels; ++channel)
        followLevels (block.getChannelPointer ((size_t) channel), numSamples, channel);

    if (adaptiveRelease && numSamples > 0)
        adaptRelease (numChannels);

    // The envelope of the RMS level, with the release just set, and the gains.
    auto* envelope = scratch.getWritePointer (1);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& state = channelStates[(size_t) channel];
        followEnvelope (scratch.getReadPointer (0, channel * numSamples), envelope, numSamples, state.envelope);
        openSamples[(size_t) channel] = computeGains (envelope, gainBuffer.getWritePointer (channel), numSamples) ? numSamples : 0;
    }

    for (auto& state : channelStates)
        for (auto* filterState : { &state.highPass, &state.lowPass })
            for (auto& value : *filterState)
                juce::dsp::util::snapToZero (value);
}

void AdaptiveNoiseGate::followLevels (const float* __restrict input, int numSamples, int channel) noexcept
{
    // The chains that wait on the sample before (the two level trackers of
    // the adaptive release, the sidechain's two biquads in JUCE's transposed
    // direct form II, the RMS detector and the variability's decay) are
    // independent of each other: in one loop the processor runs them side by
    // side. Each sees the same operations in the same order as on its own.
    // Eight samples at a time: the trackers' roots and ratio, which wait on
    // nothing but their levels, are taken four lanes at once, and the
    // variability's decay of one group overlaps the filters of the next.
    auto& state = channelStates[(size_t) channel];
    auto* __restrict meanSquares = scratch.getWritePointer (0, channel * numSamples);
    const auto* hp = highPassCoefficients->getRawCoefficients();
    const auto* lp = lowPassCoefficients->getRawCoefficients();
    const auto fastFactor = fastLevelFactor, slowFactor = slowLevelFactor;
    const auto rmsAttack = rmsBallistics.attack, rmsRelease = rmsBallistics.release;
    const auto k = variabilityDecayCoefficient, keep = 1.0f - k;

    auto fastLevel = state.fastLevel, slowLevel = state.slowLevel;
    auto smoothed = smoothedVariability[(size_t) channel];
    auto h0 = state.highPass[0], h1 = state.highPass[1];
    auto l0 = state.lowPass[0], l1 = state.lowPass[1];
    auto level = state.rms;

    constexpr int group = 8;
    for (int start = 0; start < numSamples; start += group)
    {
        const auto count = juce::jmin (group, numSamples - start);
        float fast[group] {}, slow[group] {}, v[group];

        for (int i = 0; i < count; ++i)
        {
            const auto x = input[start + i];

            // The trackers of the variability attack and release alike.
            const auto square = x * x;
            fastLevel = square + fastFactor * (fastLevel - square);
            slowLevel = square + slowFactor * (slowLevel - square);
            fast[i] = fastLevel;
            slow[i] = slowLevel;

            // The sidechain band and its RMS level.
            const auto high = (hp[0] * x) + h0;
            h0 = (hp[1] * x) - (hp[3] * high) + h1;
            h1 = (hp[2] * x) - (hp[4] * high);

            const auto band = (lp[0] * high) + l0;
            l0 = (lp[1] * high) - (lp[3] * band) + l1;
            l1 = (lp[2] * high) - (lp[4] * band);

            level = followLevel (level, band * band, rmsAttack, rmsRelease);
            meanSquares[start + i] = level;
        }

        // How far the fast level strays from the slow one; rises count at
        // once, falls decay with the 4000 ms time constant.
        variabilities (fast, slow, v);
        variabilities (fast + 4, slow + 4, v + 4);
        for (int i = 0; i < count; ++i)
            smoothed = riseOrDecay (smoothed, v[i], keep, k);
    }

    state.fastLevel = fastLevel;
    state.slowLevel = slowLevel;
    smoothedVariability[(size_t) channel] = smoothed;
    variability[(size_t) channel] = smoothed;
    state.highPass = { h0, h1 };
    state.lowPass = { l0, l1 };
    state.rms = level;
}

void AdaptiveNoiseGate::adaptRelease (int numChannels) noexcept
{
    // Driven by the channels this block actually holds: a mono work buffer has
    // one channel even when the processor was prepared for two.
    float m = 0.0f;

    if (numChannels == 1)
        m = variability[0];
    else if (numChannels == 2)
        m = 0.5f * (variability[0] + variability[1]);
    else
        return;

    setEnvelopeRelease ((1.0f - m) * longestReleaseMs + m * shortestReleaseMs);
}

void AdaptiveNoiseGate::followEnvelope (const float* __restrict meanSquares, float* __restrict envelope, int numSamples,
                                        float& level) const noexcept
{
    // The peak detector on the RMS level (the root of the mean square, taken
    // here beside the detector's chain instead of in a pass of its own), with
    // the attack and the (adapted) release.
    const auto attack = envelopeBallistics.attack, release = envelopeBallistics.release;
    auto current = level;
    for (int i = 0; i < numSamples; ++i)
    {
        current = followLevel (current, std::abs (std::sqrt (meanSquares[i])), attack, release);
        envelope[i] = current;
    }
    level = current;
}

bool AdaptiveNoiseGate::computeGains (const float* __restrict envelope, float* __restrict gains,
                                      int numSamples) const noexcept
{
    // While the gate is open over the whole block (every envelope above the
    // threshold, as it mostly is while one plays) every gain is 1.
    int closing = 0;
    for (int i = 0; i < numSamples; ++i)
        closing += thresholdGain < envelope[i] ? 0 : 1;

    if (closing == 0)
    {
        std::fill (gains, gains + numSamples, 1.0f);
        return true;
    }

    if (wholeExponent < 0 || thresholdGain <= 0.0f)
    {
        for (int i = 0; i < numSamples; ++i)
            gains[i] = computeGain (envelope[i]);
        return false;
    }

    // computeGain's squaring, a chunk of lanes at a time.
    constexpr int chunk = 64;
    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto count = juce::jmin (chunk, numSamples - start);
        float power[chunk], result[chunk];

        for (int i = 0; i < count; ++i)
        {
            power[i] = envelope[start + i] * thresholdInverse;
            result[i] = 1.0f;
        }

        for (auto n = wholeExponent; n > 0; n >>= 1)
        {
            if ((n & 1) != 0)
                for (int i = 0; i < count; ++i)
                    result[i] *= power[i];

            for (int i = 0; i < count; ++i)
                power[i] *= power[i];
        }

        for (int i = 0; i < count; ++i)
            gains[start + i] = thresholdGain < envelope[start + i] ? 1.0f : result[i];
    }
    return false;
}

void AdaptiveNoiseGate::applyGain (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& input = context.getInputBlock();
    const auto& output = context.getOutputBlock();

    if (context.isBypassed)
    {
        output.copyFrom (input);
        return;
    }

    const auto numChannels = juce::jmin ((int) output.getNumChannels(), gainBuffer.getNumChannels());
    const auto numSamples = juce::jmin ((int) output.getNumSamples(), gainBuffer.getNumSamples());

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = output.getChannelPointer ((size_t) channel);
        const auto* in = input.getChannelPointer ((size_t) channel);

        // Gains of 1 leave every sample as it is.
        if (channel < (int) openSamples.size() && numSamples <= openSamples[(size_t) channel])
        {
            if (out != in)
                juce::FloatVectorOperations::copy (out, in, numSamples);
            continue;
        }

        juce::FloatVectorOperations::multiply (out, in, gainBuffer.getReadPointer (channel), numSamples);
    }
}
