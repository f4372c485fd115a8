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

    /** One step of a ballistics filter (the level moves to the input by the
        attack's factor while the input lies above it, else by the release's),
        with a short chain of dependent steps. JUCE's filter computes
        input + factor * (level - input) after a comparison; the step taken is
        the larger of the two candidates when the attack is the faster (its
        factor the smaller), the smaller otherwise. The same value to float
        rounding, without waiting on the comparison. */
    template <bool attackIsFaster>
    forcedinline float followLevel (float level, float input, float attack, float release) noexcept
    {
        const auto attacking = attack * level + (1.0f - attack) * input;
        const auto releasing = release * level + (1.0f - release) * input;
        return attackIsFaster ? juce::jmax (attacking, releasing) : juce::jmin (attacking, releasing);
    }

    /** The smoothed variability's step: a rise counts at once, a fall decays
        (v (1 - k) + smoothed k). */
    forcedinline float riseOrDecay (float smoothed, float v, float keep, float k) noexcept
    {
        return smoothed > v ? v * keep + smoothed * k : v;
    }

    /** How far the fast level strays from the slow one: |fast RMS / slow RMS - 1|
        (the ratio 1 while the slow level is 0), at most 1. */
    forcedinline float variabilityOf (float fast, float slow) noexcept
    {
        const auto fastRms = std::sqrt (fast), slowRms = std::sqrt (slow);
        const auto positive = slowRms > 0.0f;
        return juce::jlimit (0.0f, 1.0f, std::abs ((positive ? fastRms : 1.0f) / (positive ? slowRms : 1.0f) - 1.0f));
    }

   #if defined (__SSE2__)
    /** mask ? ifSet : otherwise, in logical operations. */
    forcedinline __m128 pick (__m128 mask, __m128 ifSet, __m128 otherwise) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, otherwise));
    }

    /** variabilityOf, four lanes at a time. */
    forcedinline __m128 variabilities (__m128 fast, __m128 slow) noexcept
    {
        const auto one = _mm_set1_ps (1.0f);
        const auto fastRms = _mm_sqrt_ps (fast), slowRms = _mm_sqrt_ps (slow);
        const auto positive = _mm_cmpgt_ps (slowRms, _mm_setzero_ps());
        const auto ratio = _mm_div_ps (pick (positive, fastRms, one), pick (positive, slowRms, one));
        const auto distance = _mm_andnot_ps (_mm_set1_ps (-0.0f), _mm_sub_ps (ratio, one));
        // As jlimit (0, 1, d): 1 where 1 < d, else d (a distance is never below 0).
        return pick (_mm_cmplt_ps (one, distance), one, distance);
    }

    /** Lane n of v in every lane. */
    template <int n>
    forcedinline __m128 spread (__m128 v) noexcept
    {
        return _mm_shuffle_ps (v, v, _MM_SHUFFLE (n, n, n, n));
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
    fastResponse.set (fastLevelFactor);
    slowResponse.set (slowLevelFactor);

    gainBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    gainBuffer.clear();
    // Row 0 holds every channel's sidechain band one after the other, row 1 an envelope.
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
    sidechain.reset();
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

    auto raw = [] (const Coefficients& coefficients)
    {
        SidechainBand::Biquad biquad;
        std::copy_n (coefficients.getRawCoefficients(), biquad.size(), biquad.begin());
        return biquad;
    };
    sidechain.setCoefficients (raw (*highPassCoefficients), raw (*lowPassCoefficients));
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

bool AdaptiveNoiseGate::useKernel (Kernel kernel) noexcept
{
    // The band keeps the choice for both: the detector follows its kernel.
    return sidechain.useKernel (kernel);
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

    if (sidechain.getKernel() == Kernel::avx2)
        detectAvx2 (block, numChannels, numSamples);
    else
        detectPortable (block, numChannels, numSamples);

    sidechain.snapToZero();
}

forcedinline void AdaptiveNoiseGate::detectPasses (const juce::dsp::AudioBlock<float>& block, int numChannels,
                                                   int numSamples) noexcept
{
    // Everything that does not wait for the release: the variability and the
    // sidechain's band, per channel.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* input = block.getChannelPointer ((size_t) channel);
        followLevels (input, numSamples, channel);
        sidechain.process (channel, input, scratch.getWritePointer (0, channel * numSamples), numSamples);
    }

    if (adaptiveRelease && numSamples > 0)
        adaptRelease (numChannels);

    // The band's envelope, with the release just set, and the gains.
    auto* envelope = scratch.getWritePointer (1);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        followEnvelope (scratch.getReadPointer (0, channel * numSamples), envelope, numSamples,
                        channelStates[(size_t) channel]);
        openSamples[(size_t) channel] = computeGains (envelope, gainBuffer.getWritePointer (channel), numSamples) ? numSamples : 0;
    }
}

void AdaptiveNoiseGate::detectPortable (const juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples) noexcept
{
    detectPasses (block, numChannels, numSamples);
}

#if defined (__SSE2__) && (defined (__x86_64__) || defined (__i386__))
__attribute__ ((target ("avx2,fma"))) void AdaptiveNoiseGate::detectAvx2 (const juce::dsp::AudioBlock<float>& block,
                                                                         int numChannels, int numSamples) noexcept
{
    // The same passes; each product and the sum it joins become one fused
    // multiply-add, which shortens the ballistics' chains.
    detectPasses (block, numChannels, numSamples);
}
#else
void AdaptiveNoiseGate::detectAvx2 (const juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples) noexcept
{
    // Never chosen here (canRun says no): the portable passes.
    detectPasses (block, numChannels, numSamples);
}
#endif

void AdaptiveNoiseGate::TrackerResponse::set (float factor) noexcept
{
    // level[i] = factor^(i + 1) level before + sum over j <= i of (1 - factor) factor^(i - j) square[j].
    for (int i = 0; i < group; ++i)
    {
        carry[(size_t) i] = (float) std::pow ((double) factor, i + 1);
        for (int j = 0; j < group; ++j)
            fromSquare[(size_t) j][(size_t) i] = j <= i ? (float) ((1.0 - factor) * std::pow ((double) factor, i - j)) : 0.0f;
    }
}

forcedinline void AdaptiveNoiseGate::followLevels (const float* __restrict input, int numSamples, int channel) noexcept
{
    // The two level trackers of the adaptive release (one-pole filters of the
    // squares, which attack and release alike) and the variability's decay.
    auto& state = channelStates[(size_t) channel];
    const auto k = variabilityDecayCoefficient, keep = 1.0f - k;
    auto fastLevel = state.fastLevel, slowLevel = state.slowLevel;
    auto smoothed = smoothedVariability[(size_t) channel];
    int start = 0;

   #if defined (__SSE2__)
    // Eight samples at a time, four lanes at once: a tracker's eight levels
    // are its block response to the eight squares and the level before, so
    // they wait on the group before only through that level. The variability's
    // decay, a chain of its own, overlaps the next groups' trackers.
    auto fastBefore = _mm_set1_ps (fastLevel), slowBefore = _mm_set1_ps (slowLevel);

    for (; start + group <= numSamples; start += group)
    {
        const auto xLow = _mm_loadu_ps (input + start), xHigh = _mm_loadu_ps (input + start + 4);
        const auto squaresLow = _mm_mul_ps (xLow, xLow), squaresHigh = _mm_mul_ps (xHigh, xHigh);
        const __m128 squares[] = { spread<0> (squaresLow), spread<1> (squaresLow), spread<2> (squaresLow), spread<3> (squaresLow),
                                   spread<0> (squaresHigh), spread<1> (squaresHigh), spread<2> (squaresHigh), spread<3> (squaresHigh) };

        auto track = [&squares] (const TrackerResponse& response, __m128 before, __m128& low, __m128& high)
        {
            low = _mm_setzero_ps();
            high = _mm_setzero_ps();
            for (int j = 0; j < group; ++j)
            {
                if (j < 4) // a level never depends on a later square
                    low = _mm_add_ps (low, _mm_mul_ps (_mm_load_ps (response.fromSquare[(size_t) j].data()), squares[j]));
                high = _mm_add_ps (high, _mm_mul_ps (_mm_load_ps (response.fromSquare[(size_t) j].data() + 4), squares[j]));
            }
            low = _mm_add_ps (low, _mm_mul_ps (_mm_load_ps (response.carry.data()), before));
            high = _mm_add_ps (high, _mm_mul_ps (_mm_load_ps (response.carry.data() + 4), before));
        };

        __m128 fastLow, fastHigh, slowLow, slowHigh;
        track (fastResponse, fastBefore, fastLow, fastHigh);
        track (slowResponse, slowBefore, slowLow, slowHigh);
        fastBefore = spread<3> (fastHigh);
        slowBefore = spread<3> (slowHigh);

        // How far the fast level strays from the slow one; rises count at
        // once, falls decay with the 4000 ms time constant.
        alignas (16) float v[group];
        _mm_store_ps (v, variabilities (fastLow, slowLow));
        _mm_store_ps (v + 4, variabilities (fastHigh, slowHigh));
        for (int i = 0; i < group; ++i)
            smoothed = riseOrDecay (smoothed, v[i], keep, k);
    }

    fastLevel = _mm_cvtss_f32 (fastBefore);
    slowLevel = _mm_cvtss_f32 (slowBefore);
   #endif

    // A block's last few samples (or every sample without SSE), one at a time.
    for (; start < numSamples; ++start)
    {
        const auto square = input[start] * input[start];
        fastLevel = square + fastLevelFactor * (fastLevel - square);
        slowLevel = square + slowLevelFactor * (slowLevel - square);
        smoothed = riseOrDecay (smoothed, variabilityOf (fastLevel, slowLevel), keep, k);
    }

    state.fastLevel = fastLevel;
    state.slowLevel = slowLevel;
    smoothedVariability[(size_t) channel] = smoothed;
    variability[(size_t) channel] = smoothed;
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

forcedinline void AdaptiveNoiseGate::followEnvelope (const float* band, float* envelope, int numSamples,
                                                     ChannelState& state) const noexcept
{
    if (envelopeBallistics.attack <= envelopeBallistics.release)
        followEnvelope<true> (band, envelope, numSamples, state);
    else
        followEnvelope<false> (band, envelope, numSamples, state);
}

template <bool attackIsFaster>
forcedinline void AdaptiveNoiseGate::followEnvelope (const float* __restrict band, float* __restrict envelope,
                                                     int numSamples, ChannelState& state) const noexcept
{
    // The band's RMS level (rising at once, falling over 50 ms) and the peak
    // detector on its root, with the attack and the (adapted) release: two
    // chains of dependent steps, which the processor overlaps.
    const auto rmsAttack = rmsBallistics.attack, rmsRelease = rmsBallistics.release;
    const auto attack = envelopeBallistics.attack, release = envelopeBallistics.release;
    auto rms = state.rms, current = state.envelope;

    for (int i = 0; i < numSamples; ++i)
    {
        rms = followLevel<true> (rms, band[i] * band[i], rmsAttack, rmsRelease);
        current = followLevel<attackIsFaster> (current, std::sqrt (rms), attack, release);
        envelope[i] = current;
    }

    state.rms = rms;
    state.envelope = current;
}

forcedinline bool AdaptiveNoiseGate::computeGains (const float* __restrict envelope, float* __restrict gains,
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
