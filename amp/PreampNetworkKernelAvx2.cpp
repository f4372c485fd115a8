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

    /** 2^f for f in [-0.5, 0.5]: the shared polynomial, in Estrin's form
        (three short chains instead of one long one). */
    KESTROVAN_AVX2_INLINE __m256 exp2OfFraction (__m256 f) noexcept
    {
        const auto f2 = _mm256_mul_ps (f, f);
        const auto low = _mm256_fmadd_ps (broadcast (exp2Poly[1]), f, broadcast (exp2Poly[0]));
        const auto mid = _mm256_fmadd_ps (broadcast (exp2Poly[3]), f, broadcast (exp2Poly[2]));
        const auto high = _mm256_fmadd_ps (broadcast (exp2Poly[5]), f, broadcast (exp2Poly[4]));
        return _mm256_fmadd_ps (f2, _mm256_fmadd_ps (f2, high, mid), low);
    }

    /** 1 / (1 + 2^t); 2^round(t) is built in the exponent bits, so t is
        limited to [-126, 126] first (the result is then 0 or 1 to float
        precision anyway). */
    KESTROVAN_AVX2_INLINE __m256 reciprocalOfOnePlusExp2 (__m256 t) noexcept
    {
        t = _mm256_min_ps (_mm256_max_ps (t, broadcast (-126.0f)), broadcast (126.0f));
        const auto n = _mm256_round_ps (t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const auto mantissa = exp2OfFraction (_mm256_sub_ps (t, n));
        const auto power = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (_mm256_cvtps_epi32 (n),
                                                                                     _mm256_set1_epi32 (127)), 23));
        return _mm256_div_ps (broadcast (1.0f), _mm256_fmadd_ps (mantissa, power, broadcast (1.0f)));
    }

    /** sigmoid of a gate sum whose column carries the scale already. */
    KESTROVAN_AVX2_INLINE __m256 sigmoidOfScaled (__m256 t) noexcept
    {
        return reciprocalOfOnePlusExp2 (t);
    }

    /** tanh of a gate sum whose column carries the scale already. */
    KESTROVAN_AVX2_INLINE __m256 tanhOfScaled (__m256 t) noexcept
    {
        return _mm256_fmsub_ps (reciprocalOfOnePlusExp2 (t), broadcast (2.0f), broadcast (1.0f));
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

    /** Sixteen units at a time: their four gates are eight accumulators that
        stay in registers while each recurrent row streams past once; then
        their cells and outputs are updated. The outputs go to `newH`, since the
        second group still reads all of the fed-back ones. */
    KESTROVAN_AVX2_INLINE void updateUnits (const Weights& w, __m256 x, const float* base, const float* fedH,
                                            const float* fedC, float* newH, float* newC, int first) noexcept
    {
        const int ci = first, cf = numUnits + first, cc = 2 * numUnits + first, co = 3 * numUnits + first;
        auto inputA = sumStart (w, x, base, ci), inputB = sumStart (w, x, base, ci + lanes);
        auto forgetA = sumStart (w, x, base, cf), forgetB = sumStart (w, x, base, cf + lanes);
        auto candidateA = sumStart (w, x, base, cc), candidateB = sumStart (w, x, base, cc + lanes);
        auto outputA = sumStart (w, x, base, co), outputB = sumStart (w, x, base, co + lanes);

        const auto* row = w.recurrentKernel.data();
        #pragma GCC unroll 32
        for (int j = 0; j < numUnits; ++j, row += numColumns)
        {
            const auto hj = _mm256_broadcast_ss (fedH + j);
            inputA = _mm256_fmadd_ps (hj, load (row + ci), inputA);
            inputB = _mm256_fmadd_ps (hj, load (row + ci + lanes), inputB);
            forgetA = _mm256_fmadd_ps (hj, load (row + cf), forgetA);
            forgetB = _mm256_fmadd_ps (hj, load (row + cf + lanes), forgetB);
            candidateA = _mm256_fmadd_ps (hj, load (row + cc), candidateA);
            candidateB = _mm256_fmadd_ps (hj, load (row + cc + lanes), candidateB);
            outputA = _mm256_fmadd_ps (hj, load (row + co), outputA);
            outputB = _mm256_fmadd_ps (hj, load (row + co + lanes), outputB);
        }

        const auto cellA = _mm256_fmadd_ps (sigmoidOfScaled (forgetA), load (fedC + first),
                                            _mm256_mul_ps (sigmoidOfScaled (inputA), tanhOfScaled (candidateA)));
        const auto cellB = _mm256_fmadd_ps (sigmoidOfScaled (forgetB), load (fedC + first + lanes),
                                            _mm256_mul_ps (sigmoidOfScaled (inputB), tanhOfScaled (candidateB)));
        _mm256_storeu_ps (newC + first, cellA);
        _mm256_storeu_ps (newC + first + lanes, cellB);
        _mm256_storeu_ps (newH + first, _mm256_mul_ps (sigmoidOfScaled (outputA), tanh (cellA)));
        _mm256_storeu_ps (newH + first + lanes, _mm256_mul_ps (sigmoidOfScaled (outputB), tanh (cellB)));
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

    /** One step: the new state from the fed-back one, fed back in turn. */
    KESTROVAN_AVX2_INLINE void step (const Weights& w, PreampNetworkState& state, bool useHistory, __m256 x,
                                     const float* base, float* scratchH) noexcept
    {
        auto& fed = state.fed;
        // Hidden from the optimiser: otherwise it works out the addresses of
        // all 32 fed-back units once per run and keeps them on the stack,
        // which costs a load of its own before every row (a few per cent here).
        const float* fedH = fed.h;
        asm ("" : "+r" (fedH));
        if (! useHistory)
        {
            updateUnits (w, x, base, fedH, fed.c, scratchH, fed.c, 0);
            updateUnits (w, x, base, fedH, fed.c, scratchH, fed.c, 16);
            for (int u = 0; u < numUnits; u += lanes)
                _mm256_storeu_ps (fed.h + u, load (scratchH + u));
            return;
        }

        state.writeIndex = state.nextIndex (state.writeIndex);
        auto& newest = state.history[state.writeIndex];
        updateUnits (w, x, base, fedH, fed.c, newest.h, newest.c, 0);
        updateUnits (w, x, base, fedH, fed.c, newest.h, newest.c, 16);

        const auto olderIndex = state.nextIndex (state.writeIndex);
        interpolate (state, state.history[olderIndex], state.history[state.nextIndex (olderIndex)]);
    }

    KESTROVAN_AVX2 void runAvx2Fma (const Weights& w, PreampNetworkState& state, const float* samples,
                                    const float* gains, float* outputs, int numSamples, TptHighPass* highPass) noexcept
    {
        alignas (32) float scratchH[numUnits];
        alignas (32) float base[numColumns];
        const auto useHistory = state.usesHistory();

        if (PreampNetworkKernel::isConstant (gains, numSamples))
        {
            gateBase (w, gains[0], base);
            for (int i = 0; i < numSamples; ++i)
            {
                step (w, state, useHistory, broadcast (samples[i]), base, scratchH);
                outputs[i] = PreampNetworkKernel::output (samples[i], denseOutput (w, state.fed.h), highPass);
            }
            return;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            gateBase (w, gains[i], base);
            step (w, state, useHistory, broadcast (samples[i]), base, scratchH);
            outputs[i] = PreampNetworkKernel::output (samples[i], denseOutput (w, state.fed.h), highPass);
        }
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
