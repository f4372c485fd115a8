#include "PreampNetworkKernel.h"

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>

namespace
{
    #define KESTROVAN_AVX2 __attribute__ ((target ("avx2,fma")))
    #define KESTROVAN_AVX2_INLINE __attribute__ ((target ("avx2,fma"), always_inline)) inline

    using Weights = PreampNetworkKernel::Weights;
    constexpr int numUnits = PreampNetworkKernel::numUnits;
    constexpr int numColumns = PreampNetworkKernel::numColumns;
    constexpr int lanes = 8;
    constexpr auto* exp2Poly = PreampNetworkKernel::exp2Coefficients;

    KESTROVAN_AVX2_INLINE __m256 broadcast (float value) noexcept { return _mm256_set1_ps (value); }
    KESTROVAN_AVX2_INLINE __m256 load (const float* p) noexcept { return _mm256_loadu_ps (p); }

    /** 2^f for f in [-0.5, 0.5]: the shared polynomial, in Horner's form.
        Five multiply-adds, one fewer than in Estrin's form: the multiply-add
        units are the ones this kernel keeps busiest, and the activations have
        rows to hide their latency behind. */
    KESTROVAN_AVX2_INLINE __m256 exp2OfFraction (__m256 f) noexcept
    {
        auto p = _mm256_fmadd_ps (broadcast (exp2Poly[5]), f, broadcast (exp2Poly[4]));
        p = _mm256_fmadd_ps (p, f, broadcast (exp2Poly[3]));
        p = _mm256_fmadd_ps (p, f, broadcast (exp2Poly[2]));
        p = _mm256_fmadd_ps (p, f, broadcast (exp2Poly[1]));
        return _mm256_fmadd_ps (p, f, broadcast (exp2Poly[0]));
    }

    /** numerator / (1 + 2^t). 2^round(t) scales the polynomial through its
        exponent bits, an integer add that leaves the multiply-add units free
        and is exact like the multiply it replaces. t is limited to [-126, 126]
        first: the result is then 0 or the numerator to float precision anyway,
        and where the scaled value leaves the normal range it is too small to
        change 1 + 2^t. */
    KESTROVAN_AVX2_INLINE __m256 quotientByOnePlusExp2 (__m256 numerator, __m256 t) noexcept
    {
        t = _mm256_min_ps (_mm256_max_ps (t, broadcast (-126.0f)), broadcast (126.0f));
        const auto n = _mm256_round_ps (t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const auto fraction = _mm256_castps_si256 (exp2OfFraction (_mm256_sub_ps (t, n)));
        const auto power = _mm256_add_epi32 (fraction, _mm256_slli_epi32 (_mm256_cvtps_epi32 (n), 23));
        return _mm256_div_ps (numerator, _mm256_add_ps (_mm256_castsi256_ps (power), broadcast (1.0f)));
    }

    /** sigmoid of a gate sum whose column carries the scale already. */
    KESTROVAN_AVX2_INLINE __m256 sigmoidOfScaled (__m256 t) noexcept
    {
        return quotientByOnePlusExp2 (broadcast (1.0f), t);
    }

    /** tanh of a gate sum whose column carries the scale already: 2 sigmoid - 1,
        with the 2 in the numerator (exact) and the 1 taken off by an add unit. */
    KESTROVAN_AVX2_INLINE __m256 tanhOfScaled (__m256 t) noexcept
    {
        return _mm256_sub_ps (quotientByOnePlusExp2 (broadcast (2.0f), t), broadcast (1.0f));
    }

    KESTROVAN_AVX2_INLINE __m256 tanh (__m256 z) noexcept
    {
        return tanhOfScaled (_mm256_mul_ps (z, broadcast (PreampNetworkKernel::tanhScale)));
    }

    /** The gain's part of every gate sum: bias + g inputKernel[1]. */
    KESTROVAN_AVX2_INLINE void gateBase (const Weights& w, float gain, float* base) noexcept
    {
        const auto g = broadcast (gain);
        for (int k = 0; k < numColumns; k += lanes)
            _mm256_store_ps (base + k, _mm256_fmadd_ps (g, load (w.inputKernel.data() + numColumns + k), load (w.bias.data() + k)));
    }

    /** A gate sum starts from its base and the sample's term. */
    KESTROVAN_AVX2_INLINE __m256 sumStart (const Weights& w, __m256 x, const float* base, int column) noexcept
    {
        return _mm256_fmadd_ps (x, load (w.inputKernel.data() + column), load (base + column));
    }

    /** The units are updated in two groups of sixteen. A group's gate sums are
        kept in this order: i (sixteen), f, k, o. */
    constexpr int groupUnits = 16;
    constexpr int sumsPerGroup = 4 * groupUnits;
    constexpr int sumsI = 0, sumsF = groupUnits, sumsK = 2 * groupUnits, sumsO = 3 * groupUnits;

    /** One quarter (0 .. 3, in this order) of the cell and output updates of
        the group of units from `first`, from its stored gate sums: i k, then
        c, then h for the first and for the second eight units. i k and c are
        kept in the places of i and f for the quarters after. */
    KESTROVAN_AVX2_INLINE void updateQuarter (int quarter, float* sums, const float* fedC, float* newH, float* newC,
                                              int first) noexcept
    {
        switch (quarter)
        {
            case 0:
                for (int u = 0; u < groupUnits; u += lanes)
                    _mm256_store_ps (sums + sumsI + u, _mm256_mul_ps (sigmoidOfScaled (load (sums + sumsI + u)),
                                                                      tanhOfScaled (load (sums + sumsK + u))));
                break;
            case 1:
                for (int u = 0; u < groupUnits; u += lanes)
                {
                    const auto cell = _mm256_fmadd_ps (sigmoidOfScaled (load (sums + sumsF + u)), load (fedC + first + u),
                                                       load (sums + sumsI + u));
                    _mm256_storeu_ps (newC + first + u, cell);
                    _mm256_store_ps (sums + sumsF + u, cell);
                }
                break;
            default:
            {
                const int u = (quarter - 2) * lanes;
                _mm256_storeu_ps (newH + first + u, _mm256_mul_ps (sigmoidOfScaled (load (sums + sumsO + u)),
                                                                   tanh (load (sums + sumsF + u))));
                break;
            }
        }
    }

    KESTROVAN_AVX2_INLINE void updateGroup (float* sums, const float* fedC, float* newH, float* newC, int first) noexcept
    {
        for (int quarter = 0; quarter < 4; ++quarter)
            updateQuarter (quarter, sums, fedC, newH, newC, first);
    }

    /** What runs between the blocks of rows of a group's gate sums: nothing,
        or another group's update, a quarter after each block, so that its
        chains of activations run while the rows keep the multiply-add units
        busy (left to itself, the processor does not look far enough ahead
        to overlap the two). */
    struct NothingBetweenRows
    {
        KESTROVAN_AVX2_INLINE void operator() (int) const noexcept {}
    };

    struct UpdateBetweenRows
    {
        float* sums;
        const float* fedC;
        float* newH;
        float* newC;
        int first;

        KESTROVAN_AVX2_INLINE void operator() (int block) const noexcept { updateQuarter (block, sums, fedC, newH, newC, first); }
    };

    /** The half's element (0 to 3) in every lane of its 128 bits. The permute's
        immediate must be a constant for every compiler, unrolled loop or not:
        once the loop is unrolled the switch folds away to the one permute. */
    KESTROVAN_AVX2_INLINE __m256 unitAcrossLanes (__m256 half, int element) noexcept
    {
        switch (element)
        {
            case 0:  return _mm256_permute_ps (half, 0x00);
            case 1:  return _mm256_permute_ps (half, 0x55);
            case 2:  return _mm256_permute_ps (half, 0xaa);
            default: return _mm256_permute_ps (half, 0xff);
        }
    }

    /** The gate sums of the group of units from `first`, into `sums`: its
        eight vectors of gate sums stay in registers while each recurrent row
        streams past once, eight rows to a block. The fed-back units come as
        one load per block, spread across the lanes by permutes: loads are the
        rows' other limit. */
    template <typename Between>
    KESTROVAN_AVX2_INLINE void groupSums (const Weights& w, __m256 x, const float* base, const float* fedH, int first,
                                          float* sums, Between between) noexcept
    {
        const int ci = first, cf = numUnits + first, cc = 2 * numUnits + first, co = 3 * numUnits + first;
        auto inputA = sumStart (w, x, base, ci), inputB = sumStart (w, x, base, ci + lanes);
        auto forgetA = sumStart (w, x, base, cf), forgetB = sumStart (w, x, base, cf + lanes);
        auto candidateA = sumStart (w, x, base, cc), candidateB = sumStart (w, x, base, cc + lanes);
        auto outputA = sumStart (w, x, base, co), outputB = sumStart (w, x, base, co + lanes);

        const auto* row = w.recurrentKernel.data();
        #pragma GCC unroll 4
        for (int block = 0; block < numUnits; block += lanes)
        {
            auto units = load (fedH + block);
            // Opaque, or the compiler turns the permutes back into one load per unit.
            asm ("" : "+x" (units));
            const __m256 halves[2] = { _mm256_permute2f128_ps (units, units, 0x00), _mm256_permute2f128_ps (units, units, 0x11) };
            #pragma GCC unroll 8
            for (int e = 0; e < lanes; ++e, row += numColumns)
            {
                const auto hj = unitAcrossLanes (halves[e / 4], e % 4);
                inputA = _mm256_fmadd_ps (hj, load (row + ci), inputA);
                inputB = _mm256_fmadd_ps (hj, load (row + ci + lanes), inputB);
                forgetA = _mm256_fmadd_ps (hj, load (row + cf), forgetA);
                forgetB = _mm256_fmadd_ps (hj, load (row + cf + lanes), forgetB);
                candidateA = _mm256_fmadd_ps (hj, load (row + cc), candidateA);
                candidateB = _mm256_fmadd_ps (hj, load (row + cc + lanes), candidateB);
                outputA = _mm256_fmadd_ps (hj, load (row + co), outputA);
                outputB = _mm256_fmadd_ps (hj, load (row + co + lanes), outputB);
            }
            between (block / lanes);
        }

        _mm256_store_ps (sums + sumsI, inputA);
        _mm256_store_ps (sums + sumsI + lanes, inputB);
        _mm256_store_ps (sums + sumsF, forgetA);
        _mm256_store_ps (sums + sumsF + lanes, forgetB);
        _mm256_store_ps (sums + sumsK, candidateA);
        _mm256_store_ps (sums + sumsK + lanes, candidateB);
        _mm256_store_ps (sums + sumsO, outputA);
        _mm256_store_ps (sums + sumsO + lanes, outputB);
    }

    KESTROVAN_AVX2_INLINE float denseOutput (const Weights& w, const float* h) noexcept
    {
        const auto* k = w.denseKernel.data();
        auto sum = _mm256_mul_ps (load (k), load (h));
        sum = _mm256_fmadd_ps (load (k + 8), load (h + 8), sum);
        sum = _mm256_fmadd_ps (load (k + 16), load (h + 16), sum);
        sum = _mm256_fmadd_ps (load (k + 24), load (h + 24), sum);
        auto quad = _mm_add_ps (_mm256_castps256_ps128 (sum), _mm256_extractf128_ps (sum, 1));
        quad = _mm_add_ps (quad, _mm_movehl_ps (quad, quad));
        quad = _mm_add_ss (quad, _mm_shuffle_ps (quad, quad, 1));
        return _mm_cvtss_f32 (quad) + w.denseBias;
    }

    /** fed = a older + (1 - a) newer, for h and c. */
    KESTROVAN_AVX2_INLINE void interpolate (PreampNetworkState& state, const PreampNetworkState::Cell& older,
                                            const PreampNetworkState::Cell& newer) noexcept
    {
        const auto a = broadcast (state.olderWeight);
        const auto b = broadcast (1.0f - state.olderWeight);
        for (int u = 0; u < numUnits; u += lanes)
        {
            _mm256_storeu_ps (state.fed.h + u, _mm256_fmadd_ps (a, load (older.h + u), _mm256_mul_ps (b, load (newer.h + u))));
            _mm256_storeu_ps (state.fed.c + u, _mm256_fmadd_ps (a, load (older.c + u), _mm256_mul_ps (b, load (newer.c + u))));
        }
    }

    /** One step through the history: the new state goes into the ring and the
        state fed back is interpolated from it. The first group's update runs
        between the second group's rows; the second group's ends the step,
        since the state fed back may be the one just computed. */
    KESTROVAN_AVX2_INLINE void stepThroughHistory (const Weights& w, PreampNetworkState& state, __m256 x, const float* base) noexcept
    {
        alignas (32) float firstSums[sumsPerGroup];
        alignas (32) float secondSums[sumsPerGroup];
        auto& fed = state.fed;
        // Hidden from the optimiser: otherwise it works out the addresses of
        // all 32 fed-back units once per run and keeps them on the stack,
        // which costs a load of its own before every block.
        const float* fedH = fed.h;
        asm ("" : "+r" (fedH));

        state.writeIndex = state.nextIndex (state.writeIndex);
        auto& newest = state.history[state.writeIndex];
        groupSums (w, x, base, fedH, 0, firstSums, NothingBetweenRows {});
        groupSums (w, x, base, fedH, groupUnits, secondSums, UpdateBetweenRows { firstSums, fed.c, newest.h, newest.c, 0 });
        updateGroup (secondSums, fed.c, newest.h, newest.c, groupUnits);

        const auto olderIndex = state.nextIndex (state.writeIndex);
        interpolate (state, state.history[olderIndex], state.history[state.nextIndex (olderIndex)]);
    }

    template <bool constantGain>
    KESTROVAN_AVX2_INLINE void runThroughHistory (const Weights& w, PreampNetworkState& state, const float* samples,
                                                  const float* gains, float* outputs, int numSamples, TptHighPass* highPass) noexcept
    {
        alignas (32) float base[numColumns];
        if (constantGain)
            gateBase (w, gains[0], base);

        for (int i = 0; i < numSamples; ++i)
        {
            if (! constantGain)
                gateBase (w, gains[i], base);
            stepThroughHistory (w, state, broadcast (samples[i]), base);
            outputs[i] = PreampNetworkKernel::output (samples[i], denseOutput (w, state.fed.h), highPass);
        }
    }

    /** Without the history each state is fed straight back, and the steps
        overlap: the second group's update of step n - 1 runs at the start of
        step n, where the first group's rows begin with the units it updated
        itself, and the first group's update of step n runs between the second
        group's rows. Each step's h goes to the buffer the previous one did not
        use, since both groups' rows read all of the previous h; c is updated
        in place, each unit read before it is written. Output n - 1 is ready
        once step n has begun. */
    template <bool constantGain>
    __attribute__ ((target ("avx2,fma"), noinline)) void runOverlapped (const Weights& w, PreampNetworkState& state,
                                                                        const float* samples, const float* gains,
                                                                        float* outputs, int numSamples,
                                                                        TptHighPass* highPass) noexcept
    {
        alignas (32) float base[numColumns];
        alignas (32) float firstSums[sumsPerGroup];
        alignas (32) float secondSums[sumsPerGroup];
        alignas (32) float buffers[2][numUnits];
        float* c = state.fed.c;
        for (int u = 0; u < numUnits; u += lanes)
            _mm256_store_ps (buffers[1] + u, load (state.fed.h + u));

        // The first step has no update left over from a step before it; the
        // loop after it has no branch, so the compiler schedules each step
        // as one piece.
        gateBase (w, gains[0], base);
        groupSums (w, broadcast (samples[0]), base, buffers[1], 0, firstSums, NothingBetweenRows {});
        groupSums (w, broadcast (samples[0]), base, buffers[1], groupUnits, secondSums,
                   UpdateBetweenRows { firstSums, c, buffers[0], c, 0 });

        for (int i = 1; i < numSamples; ++i)
        {
            float* previous = buffers[(i + 1) & 1];
            float* next = buffers[i & 1];
            asm ("" : "+r" (previous), "+r" (next));
            if (! constantGain)
                gateBase (w, gains[i], base);
            const auto x = broadcast (samples[i]);

            updateGroup (secondSums, c, previous, c, groupUnits);
            groupSums (w, x, base, previous, 0, firstSums, NothingBetweenRows {});
            outputs[i - 1] = PreampNetworkKernel::output (samples[i - 1], denseOutput (w, previous), highPass);
            groupSums (w, x, base, previous, groupUnits, secondSums, UpdateBetweenRows { firstSums, c, next, c, 0 });
        }

        float* last = buffers[(numSamples - 1) & 1];
        updateGroup (secondSums, c, last, c, groupUnits);
        outputs[numSamples - 1] = PreampNetworkKernel::output (samples[numSamples - 1], denseOutput (w, last), highPass);
        for (int u = 0; u < numUnits; u += lanes)
            _mm256_storeu_ps (state.fed.h + u, load (last + u));
    }

    KESTROVAN_AVX2 void runAvx2Fma (const Weights& w, PreampNetworkState& state, const float* samples,
                                    const float* gains, float* outputs, int numSamples, TptHighPass* highPass) noexcept
    {
        if (numSamples <= 0)
            return;

        const auto constantGain = PreampNetworkKernel::isConstant (gains, numSamples);
        if (state.usesHistory())
        {
            if (constantGain)
                runThroughHistory<true> (w, state, samples, gains, outputs, numSamples, highPass);
            else
                runThroughHistory<false> (w, state, samples, gains, outputs, numSamples, highPass);
        }
        else if (constantGain)
            runOverlapped<true> (w, state, samples, gains, outputs, numSamples, highPass);
        else
            runOverlapped<false> (w, state, samples, gains, outputs, numSamples, highPass);
    }

    bool cpuHasAvx2Fma() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }
}

PreampNetworkKernel::Function PreampNetworkKernel::avx2FmaKernel() noexcept
{
    return cpuHasAvx2Fma() ? runAvx2Fma : nullptr;
}

#else

PreampNetworkKernel::Function PreampNetworkKernel::avx2FmaKernel() noexcept
{
    return nullptr;
}

#endif
