#include "LowLevelSmoother.h"

#include <cmath>
#include <cstring>
#include <limits>

#if defined (__SSE2__)
 #include <immintrin.h>
#endif

void LowLevelSmoother::setLevel (float newLevel) noexcept
{
    // Worked out here rather than for every block: the power is costly.
    level = newLevel;
    threshold = std::pow ((double) level, 9.0);
    quietStep = threshold > 0.0 ? 0.001 / threshold : 0.0;
}

void LowLevelSmoother::reset() noexcept
{
    for (auto& state : channels)
    {
        state.current = 0.0;
        state.slopes.fill (0.0);
        state.smoothing = 1.0;
        state.hold = 2.0;

        // A seed r from 1 to 2^31 - 1 gives the state 2^32 - r.
        state.dither = std::uint32_t (0) - seeds.next();
    }
}

void LowLevelSmoother::clearHistory() noexcept
{
    for (auto& state : channels)
    {
        const auto dither = state.dither;
        state = ChannelState {};
        state.dither = dither;
    }
}

namespace
{
   #if defined (__SSE2__)
    /** One double in the low lane of a vector register (the upper lane is
        ignored); a comparison gives a mask there, all ones where it holds. */
    using Lane = __m128d;
    using Mask = __m128d;
    using LaneBits = long long __attribute__ ((vector_size (16)));

    forcedinline Lane lane (double value) noexcept { return _mm_set_sd (value); }
    forcedinline double valueOf (Lane value) noexcept { return _mm_cvtsd_f64 (value); }
    forcedinline Lane magnitude (Lane value) noexcept { return _mm_andnot_pd (_mm_set1_pd (-0.0), value); }
    forcedinline Lane sum (Lane a, Lane b) noexcept { return _mm_add_sd (a, b); }
    forcedinline Lane difference (Lane a, Lane b) noexcept { return _mm_sub_sd (a, b); }
    forcedinline Lane product (Lane a, Lane b) noexcept { return _mm_mul_sd (a, b); }
    forcedinline Lane lesser (Lane a, Lane b) noexcept { return _mm_min_sd (a, b); } // a < b ? a : b
    forcedinline Mask isLess (Lane a, Lane b) noexcept { return _mm_cmplt_sd (a, b); }
    forcedinline Mask isGreater (Lane a, Lane b) noexcept { return _mm_cmpgt_sd (a, b); }
    forcedinline Mask either (Mask a, Mask b) noexcept { return _mm_or_pd (a, b); }
    forcedinline Mask never() noexcept { return _mm_setzero_pd(); }

    /** mask ? ifSet : otherwise, in three logical operations: plain SSE2. */
    struct PickWithLogic
    {
        static forcedinline Lane pick (Mask mask, Lane ifSet, Lane otherwise) noexcept
        {
            return _mm_or_pd (_mm_and_pd (mask, ifSet), _mm_andnot_pd (mask, otherwise));
        }
    };

    /** The same choice written for the compiler, which makes it one blend
        instruction in a function compiled for a processor that has one: the
        blend reads the sign bit, set in a comparison's mask wherever it holds
        (a test against 0 instead costs two more instructions per choice). */
    struct PickWithBlend
    {
        static forcedinline Lane pick (Mask mask, Lane ifSet, Lane otherwise) noexcept
        {
            return ((LaneBits) mask < 0) ? ifSet : otherwise;
        }
    };
   #else
    // Other processors: the same steps on plain doubles.
    using Lane = double;
    using Mask = bool;

    forcedinline Lane lane (double value) noexcept { return value; }
    forcedinline double valueOf (Lane value) noexcept { return value; }
    forcedinline Lane magnitude (Lane value) noexcept { return std::abs (value); }
    forcedinline Lane sum (Lane a, Lane b) noexcept { return a + b; }
    forcedinline Lane difference (Lane a, Lane b) noexcept { return a - b; }
    forcedinline Lane product (Lane a, Lane b) noexcept { return a * b; }
    forcedinline Lane lesser (Lane a, Lane b) noexcept { return a < b ? a : b; }
    forcedinline Mask isLess (Lane a, Lane b) noexcept { return a < b; }
    forcedinline Mask isGreater (Lane a, Lane b) noexcept { return a > b; }
    forcedinline Mask either (Mask a, Mask b) noexcept { return a || b; }
    forcedinline Mask never() noexcept { return false; }

    struct PickWithLogic
    {
        static forcedinline Lane pick (Mask mask, Lane ifSet, Lane otherwise) noexcept { return mask ? ifSet : otherwise; }
    };
   #endif

    /** A run of the candidates, scanned in order: the first of the smallest
        magnitude, and the one it replaced, which is the first of the smallest
        before it (with its magnitude; infinite where the run's first candidate
        is its best, which replaced nothing in the run). */
    struct Scan
    {
        Lane best, size, replaced, replacedSize;
    };

    template <typename Pick>
    forcedinline Scan scanPair (Lane first, Lane next) noexcept
    {
        const auto firstSize = magnitude (first), nextSize = magnitude (next);
        const auto takesNext = isLess (nextSize, firstSize);
        return { Pick::pick (takesNext, next, first), lesser (nextSize, firstSize), first,
                 Pick::pick (takesNext, firstSize, lane (std::numeric_limits<double>::infinity())) };
    }

    /** The scan of two adjacent runs from the scans of each: the later run's
        best wins only when strictly smaller, and then it replaced either the
        later run's own replaced one (when that is strictly smaller than the
        earlier run's best) or the earlier run's best. */
    template <typename Pick>
    forcedinline Scan joinScans (const Scan& earlier, const Scan& later) noexcept
    {
        const auto takesLater = isLess (later.size, earlier.size);
        const auto keepsLaterReplaced = isLess (later.replacedSize, earlier.size);
        return { Pick::pick (takesLater, later.best, earlier.best), lesser (later.size, earlier.size),
                 Pick::pick (takesLater, Pick::pick (keepsLaterReplaced, later.replaced, earlier.best), earlier.replaced),
                 Pick::pick (takesLater, Pick::pick (keepsLaterReplaced, later.replacedSize, earlier.size),
                             earlier.replacedSize) };
    }
}

LowLevelSmoother::LowLevelSmoother() noexcept
    : LowLevelSmoother (DitherSeedGenerator (DitherSeedGenerator::startingPointFor (this)))
{
}

LowLevelSmoother::LowLevelSmoother (DitherSeedGenerator seedsToUse) noexcept
    : seeds (seedsToUse),
      blockKernel (canRun (Kernel::avx2) ? &processAvx2 : &processPortable)
{
}

bool LowLevelSmoother::canRun (Kernel kernel) noexcept
{
    if (kernel == Kernel::portable)
        return true;

   #if defined (__SSE2__) && (defined (__x86_64__) || defined (__i386__))
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
   #else
    return false;
   #endif
}

bool LowLevelSmoother::useKernel (Kernel kernel) noexcept
{
    if (! canRun (kernel))
        return false;

    blockKernel = kernel == Kernel::avx2 ? &processAvx2 : &processPortable;
    return true;
}

void LowLevelSmoother::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), maxChannels);

    blockKernel (channels, buffer.getArrayOfWritePointers(), numChannels, buffer.getNumSamples(), threshold, quietStep);
}

namespace
{
    // Four lanes in the compiler's vectors: SSE2 pairs in the portable
    // kernel, one register each with AVX2.
    typedef float Floats4 __attribute__ ((vector_size (16)));
    typedef std::int32_t Bits4 __attribute__ ((vector_size (16)));
    typedef double Doubles4 __attribute__ ((vector_size (32)));
    typedef std::int64_t Longs4 __attribute__ ((vector_size (32)));

    /** Bit k set where lane k of a comparison of four doubles holds. */
    forcedinline int maskBits (Longs4 lanes) noexcept
    {
       #if defined (__SSE2__)
        __m128d low, high;
        std::memcpy (&low, &lanes, sizeof (low));
        std::memcpy (&high, reinterpret_cast<const char*> (&lanes) + sizeof (low), sizeof (high));
        return _mm_movemask_pd (low) | (_mm_movemask_pd (high) << 2);
       #else
        return (lanes[0] != 0 ? 1 : 0) | (lanes[1] != 0 ? 2 : 0) | (lanes[2] != 0 ? 4 : 0) | (lanes[3] != 0 ? 8 : 0);
       #endif
    }

    int binaryExponent (float x) noexcept
    {
        // frexp's exponent, read from the bits for every normal number.
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        const auto biased = static_cast<int> ((bits >> 23) & 0xffu);
        if (biased != 0 && biased != 0xff)
            return biased - 126;

        int exponent = 0;
        std::frexp (x, &exponent);
        return exponent;
    }

    // The dither: (s - ditherCentre) * 2^(e + ditherExponentOffset) * ditherScale
    // for generator state s and a sample of binary exponent e, about 145 dB
    // under the sample's own magnitude.
    constexpr int ditherExponentOffset = 62;
    constexpr double ditherCentre = 2147483647.0;
    constexpr double ditherScale = 5.5e-36;

    /** x plus the dither drawn from generator state s (already advanced for this sample). */
    double ditherWith (double x, std::uint32_t s) noexcept
    {
        const auto exponent = binaryExponent ((float) x);

        // 2^(exponent + 62), built in the bits (exponent + 62 lies in 62 - 149 .. 62 + 128, always a normal double).
        const auto power = static_cast<std::uint64_t> (exponent + ditherExponentOffset + 1023) << 52;
        double scale;
        std::memcpy (&scale, &power, sizeof (scale));

        return x + scale * ((double) s - ditherCentre) * ditherScale;
    }

    /** One channel's smoothing as it runs through a block: the channel's
        state held in registers, one sample at a time.

        While the hold passes the input unchanged, nothing of the smoothed
        signal is heard, and during playing the hold is renewed with almost
        every cycle of a note. So the smoothed signal is followed only from
        500 samples before the blend can begin (the hold below warmUpHold),
        picking up from the last input with no slopes behind it. Over those
        samples it forgets where it started: a smoothed sample takes the part
        1 - Z of any offset common to the samples before it (Z, the smoothing
        factor, stays above 0.37 until the blend begins, and an input above
        the threshold starts it afresh), so by the first blended sample what
        is left of the start lies far below the last place of a double and
        the output is the one of a smoothed signal followed throughout. */
    template <typename Pick>
    class SmoothingRun
    {
    public:
        static constexpr double warmUpHold = 1.5;
        static constexpr double holdStep = 0.001;

        /** The hold after a restart and then 0, 1, 2 or 3 quiet samples. */
        static constexpr double holdsAfterRestart[] = { 2.0, 2.0 - holdStep, 2.0 - holdStep - holdStep,
                                                        2.0 - holdStep - holdStep - holdStep };

        template <typename State>
        SmoothingRun (const State& state, double thresholdToUse, double quietStepToUse) noexcept
            : h1 (state.slopes[0]), h2 (state.slopes[1]), h3 (state.slopes[2]), h4 (state.slopes[3]),
              h5 (state.slopes[4]), current (lane (state.current)), lastInput (state.current), dither (state.dither),
              smoothing (state.smoothing), hold (state.hold), threshold (thresholdToUse), quietStep (quietStepToUse),
              doubleThreshold (lane (2.0 * thresholdToUse)), following (follows (state))
        {
        }

        /** Whether a channel in this state follows its smoothed signal. */
        template <typename State>
        static bool follows (const State& state) noexcept
        {
            return state.hold < warmUpHold;
        }

        forcedinline float next (float sample) noexcept
        {
            // What follows from the input alone: the anti-denormal noise, the
            // dither's generator, the smoothing factor and the hold.
            auto x = inputOf (sample);
            advanceDither();

            if (hold > 0.0)
                hold -= holdStep;

            if (std::abs (x) > threshold)
                restart();
            else
                smoothingStep (x);

            if (hold < warmUpHold)
            {
                if (! following)
                    startFollowing();
                smooth (x);
            }
            following = hold < warmUpHold;
            lastInput = x;

            // The hold's blend and the dither.
            if (hold < 1.0)
                x = (1.0 - hold) * valueOf (current) + hold * x;

            return (float) ditherWith (x, dither);
        }

        bool isFollowing() const noexcept { return following; }

        /** While the smoothed signal is not followed: takes samples from
            start on, as next() would, for as long as it stays unfollowed
            after each of them, and gives the index of the first sample it
            left for next(). It goes four samples at a time where it can,
            one at a time where it must; its loops hold little, so the
            smoothing factor and the hold stay in registers. */
        forcedinline int passHeld (float* samples, int start, int numSamples) noexcept
        {
            jassert (! following);
            auto i = start;

            for (; i + 4 <= numSamples; i += 4)
            {
                if (passHeldFour (samples + i))
                    continue;

                const auto stop = passHeldOneByOne (samples, i, i + 4);
                if (stop < i + 4)
                    return stop;
            }

            return passHeldOneByOne (samples, i, numSamples);
        }

        /** The state to carry into the next block (the sixth slope is never
            read again). While the smoothed signal is not followed, the last
            input stands in its place. */
        template <typename State>
        void store (State& state) const noexcept
        {
            state.slopes = { h1, h2, h3, h4, h5, 0.0 };
            state.current = following ? valueOf (current) : lastInput;
            state.dither = dither;
            state.smoothing = smoothing;
            state.hold = hold;
        }

    private:
        /** passHeld one sample at a time, from start to end at most. */
        forcedinline int passHeldOneByOne (float* samples, int start, int end) noexcept
        {
            auto i = start;

            for (; i < end; ++i)
            {
                // Not following, the hold is at least warmUpHold, above 0.
                const auto x = inputOf (samples[i]);
                const auto isLoud = std::abs (x) > threshold;
                const auto heldOn = hold - holdStep;
                if (! isLoud && heldOn < warmUpHold)
                    break;

                advanceDither();

                if (isLoud)
                {
                    restart();
                }
                else
                {
                    smoothingStep (x);
                    hold = heldOn;
                }

                // The hold lies above 1: the input passes, with the dither.
                lastInput = x;
                samples[i] = (float) ditherWith (x, dither);
            }

            return i;
        }

        /** passHeld on four samples, their dithered outputs worked side by
            side in vectors: only the dither's generator, and the smoothing
            factor and hold after the last loud sample, go one sample at a
            time. Every step rounds as passHeldOneByOne's does, so the bits
            are the same. Returns false, having changed nothing, for four
            samples it leaves to passHeldOneByOne: a tiny or non-finite
            sample among them, or a hold near enough to warmUpHold that the
            loop might stop among them. */
        forcedinline bool passHeldFour (float* samples) noexcept
        {
            Floats4 input;
            std::memcpy (&input, samples, sizeof (input));
            const auto x = __builtin_convertvector (input, Doubles4);
            const auto size = (Doubles4) ((Longs4) x & 0x7fffffffffffffffll);

            const auto isUsual = (size >= LowLevelSmoother::denormalLimit) & (size < std::numeric_limits<double>::infinity());
            if (maskBits (isUsual) != 0xf)
                return false;

            // Four quiet samples take the hold down by 0.004 at most: from
            // warmUpHold + 0.005 on, the loop cannot stop among them.
            const auto loud = maskBits (size > threshold);
            if (loud != 0xf && hold < warmUpHold + 5.0 * holdStep)
                return false;

            // After the last loud sample the smoothing factor and the hold
            // start afresh, and the quiet samples behind it step them on. All
            // five cases are worked out (none loud, or the last loud one at
            // each of the four) and the loud samples choose one: on plucked
            // notes the choice changes with every crossing of the threshold,
            // which a branch would not foresee.
            const auto steps = size * quietStep;
            const auto step = steppedSmoothing;
            const double smoothings[] = { step (step (step (step (smoothing, steps[0]), steps[1]), steps[2]), steps[3]),
                                          step (step (step (1.0, steps[1]), steps[2]), steps[3]),
                                          step (step (1.0, steps[2]), steps[3]),
                                          step (1.0, steps[3]),
                                          1.0 };
            const double holds[] = { hold - holdStep - holdStep - holdStep - holdStep, holdsAfterRestart[3], holdsAfterRestart[2],
                                     holdsAfterRestart[1], holdsAfterRestart[0] };
            const auto firstAfterLastLoud = loud == 0 ? 0 : 32 - __builtin_clz ((unsigned) loud);
            smoothing = smoothings[firstAfterLastLoud];
            hold = holds[firstAfterLastLoud];

            Bits4 generated;
            for (int k = 0; k < 4; ++k)
            {
                advanceDither();
                generated[k] = (std::int32_t) (dither ^ 0x80000000u);
            }

            // binaryExponent + ditherExponentOffset + 1023 for normal floats, as a double's exponent bits.
            const auto biasedExponents = ((Bits4) input >> 23) & 0xff;
            const auto scaleBits = (__builtin_convertvector (biasedExponents, Longs4) + (ditherExponentOffset + 1023 - 126)) << 52;
            const auto scale = (Doubles4) scaleBits;

            // The generator's state minus ditherCentre (2^31 - 1), exact in a double.
            const auto centred = __builtin_convertvector (generated, Doubles4) + 1.0;
            const auto output = __builtin_convertvector (x + scale * centred * ditherScale, Floats4);
            std::memcpy (samples, &output, sizeof (output));

            lastInput = x[3];
            return true;
        }

        /** The sample, or the anti-denormal noise in place of a tiny one. */
        forcedinline double inputOf (float sample) const noexcept
        {
            const auto x = (double) sample;
            return std::abs (x) < LowLevelSmoother::denormalLimit ? (double) dither * LowLevelSmoother::antiDenormalScale
                                                                  : x;
        }

        forcedinline void advanceDither() noexcept
        {
            dither ^= dither << 13;
            dither ^= dither >> 17;
            dither ^= dither << 5;
        }

        /** An input above the threshold: the smoothing factor and the hold start afresh. */
        forcedinline void restart() noexcept
        {
            smoothing = 1.0;
            hold = holdsAfterRestart[0];
        }

        /** An input at or below the threshold: + 0.001 |x| / T, with 0.001 / T
            worked out when the level is set (0 when T is 0). */
        forcedinline void smoothingStep (double x) noexcept
        {
            smoothing = steppedSmoothing (smoothing, quietStep * std::abs (x));
        }

        static forcedinline double steppedSmoothing (double factor, double quietPart) noexcept
        {
            return factor * 0.999 + quietPart;
        }

        /** The smoothed signal picks up from the last input, with no slopes behind it. */
        forcedinline void startFollowing() noexcept
        {
            current = lane (lastInput);
            h1 = h2 = h3 = h4 = h5 = 0.0;
            previousSumIsLoud = never();
        }

        /** The next smoothed sample. */
        forcedinline void smooth (double x) noexcept
        {
            // The averages of the newest 1 to 6 slopes, the newest being x - x1:
            // the input and the older slopes are summed first, so that the
            // previous sample enters each average in one subtraction. The
            // divisions are multiplications by the reciprocals.
            const auto input = lane (x);
            const auto previous = current;
            const auto older3 = h1 + h2, older4 = older3 + h3, older5 = older4 + h4, older6 = older5 + h5;
            const auto average = [previous] (double inputAndOlder, double reciprocal)
            {
                return product (difference (lane (inputAndOlder), previous), lane (reciprocal));
            };

            // Scanned in the order of 1, 6, 5, 4, 3 and 2 slopes: each average
            // strictly smaller in magnitude than the best so far replaces it, and
            // the best it replaced becomes the second (the first stays the second
            // when nothing replaces it). The scan is worked as a tree of pairs,
            // which gives the same choice in three steps that wait on each other
            // instead of five.
            const Lane candidates[] = { difference (input, previous), average (x + older6, 1.0 / 6.0),
                                        average (x + older5, 0.2), average (x + older4, 0.25),
                                        average (x + older3, 1.0 / 3.0), average (x + h1, 0.5) };
            const auto scan = joinScans<Pick> (joinScans<Pick> (scanPair<Pick> (candidates[0], candidates[1]),
                                                                scanPair<Pick> (candidates[2], candidates[3])),
                                               scanPair<Pick> (candidates[4], candidates[5]));

            // The sample is smoothed unless this or the previous smoothed slope
            // exceeds T. The smoothed slope u is half the sum of the two chosen
            // averages: the sum is compared with 2T and scaled by Z / 2, which
            // is exact.
            const auto twiceSlope = sum (scan.best, scan.replaced);
            const auto sumIsLoud = isGreater (magnitude (twiceSlope), doubleThreshold);
            const auto keepsInput = either (sumIsLoud, previousSumIsLoud);
            current = Pick::pick (keepsInput, input, sum (product (lane (smoothing * 0.5), twiceSlope), previous));
            previousSumIsLoud = sumIsLoud;

            h5 = h4;
            h4 = h3;
            h3 = h2;
            h2 = h1;
            h1 = valueOf (candidates[0]);
        }

        // The newest five slopes of the history.
        double h1, h2, h3, h4, h5;
        Lane current;
        double lastInput;
        std::uint32_t dither;
        double smoothing, hold;
        const double threshold, quietStep;
        const Lane doubleThreshold;
        Mask previousSumIsLoud = never();
        bool following;
    };

    template <typename Pick, typename State>
    forcedinline void smoothChannel (State& state, float* samples, int numSamples, double threshold,
                                     double quietStep) noexcept
    {
        SmoothingRun<Pick> run (state, threshold, quietStep);

        for (int i = 0; i < numSamples; ++i)
        {
            if (! run.isFollowing())
            {
                i = run.passHeld (samples, i, numSamples);
                if (i == numSamples)
                    break;
            }

            samples[i] = run.next (samples[i]);
        }

        run.store (state);
    }

    template <typename Pick, typename State>
    forcedinline void smoothPair (State& leftState, State& rightState, float* left, float* right, int numSamples,
                                  double threshold, double quietStep) noexcept
    {
        // Each channel's smoothed sample waits on its sample before; run side
        // by side, the processor works the two chains at once.
        SmoothingRun<Pick> leftRun (leftState, threshold, quietStep);
        SmoothingRun<Pick> rightRun (rightState, threshold, quietStep);

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = leftRun.next (left[i]);
            right[i] = rightRun.next (right[i]);
        }

        leftRun.store (leftState);
        rightRun.store (rightState);
    }

    template <typename Pick, typename States>
    forcedinline void smoothBlock (States& states, float* const* samples, int numChannels, int numSamples,
                                   double threshold, double quietStep) noexcept
    {
        // Two channels that both follow their smoothed signals (quiet noise)
        // run side by side, so that their chains overlap. Otherwise (while
        // one plays) one channel after the other: the held stretches' loop
        // keeps one channel's state in registers, which two channels side by
        // side do not. Either way each channel gets the same bits.
        if (numChannels == 2 && SmoothingRun<Pick>::follows (states[0]) && SmoothingRun<Pick>::follows (states[1]))
        {
            smoothPair<Pick> (states[0], states[1], samples[0], samples[1], numSamples, threshold, quietStep);
            return;
        }

        for (int channel = 0; channel < numChannels; ++channel)
            smoothChannel<Pick> (states[(size_t) channel], samples[channel], numSamples, threshold, quietStep);
    }
}

void LowLevelSmoother::processPortable (ChannelStates& states, float* const* samples, int numChannels, int numSamples,
                                        double threshold, double quietStep) noexcept
{
    smoothBlock<PickWithLogic> (states, samples, numChannels, numSamples, threshold, quietStep);
}

#if defined (__SSE2__) && (defined (__x86_64__) || defined (__i386__))
__attribute__ ((target ("avx2"))) void LowLevelSmoother::processAvx2 (ChannelStates& states, float* const* samples,
                                                                      int numChannels, int numSamples,
                                                                      double threshold, double quietStep) noexcept
{
    // No FMA: every product and sum is rounded as in the portable kernel.
    smoothBlock<PickWithBlend> (states, samples, numChannels, numSamples, threshold, quietStep);
}
#else
void LowLevelSmoother::processAvx2 (ChannelStates& states, float* const* samples, int numChannels, int numSamples,
                                    double threshold, double quietStep) noexcept
{
    // Never chosen here (canRun says no): the portable kernel.
    processPortable (states, samples, numChannels, numSamples, threshold, quietStep);
}
#endif
