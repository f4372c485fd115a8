#include "PreampNetworkKernel.h"

#if defined(__x86_64__)
 #include <immintrin.h>

namespace
{
    #define KESTROVAN_AVX512 __attribute__ ((target ("avx512f,avx2,fma")))
    #define KESTROVAN_AVX512_INLINE __attribute__ ((target ("avx512f,avx2,fma"), always_inline)) inline

    using Weights = PreampNetworkKernel::Weights;
    constexpr int numUnits = PreampNetworkKernel::numUnits;
    constexpr int numColumns = PreampNetworkKernel::numColumns;
    constexpr int lanes = 16;
    constexpr int numGateVectors = numColumns / lanes; // i, i, f, f, k, k, o, o
    constexpr auto* exp2Poly = PreampNetworkKernel::exp2Coefficients;

    KESTROVAN_AVX512_INLINE __m512 broadcast (float value) noexcept { return _mm512_set1_ps (value); }
    KESTROVAN_AVX512_INLINE __m512 load (const float* p) noexcept { return _mm512_loadu_ps (p); }

    /** 2^f for f in [-0.5, 0.5]: the shared polynomial in Estrin's form. */
    KESTROVAN_AVX512_INLINE __m512 exp2OfFraction (__m512 f) noexcept
    {
        const auto f2 = _mm512_mul_ps (f, f);
        const auto low = _mm512_fmadd_ps (broadcast (exp2Poly[1]), f, broadcast (exp2Poly[0]));
        const auto mid = _mm512_fmadd_ps (broadcast (exp2Poly[3]), f, broadcast (exp2Poly[2]));
        const auto high = _mm512_fmadd_ps (broadcast (exp2Poly[5]), f, broadcast (exp2Poly[4]));
        return _mm512_fmadd_ps (f2, _mm512_fmadd_ps (f2, high, mid), low);
    }

    /** 1 / (1 + 2^t). scalef applies 2^round(t) exactly and saturates to 0
        or infinity by itself, so no limits are needed. */
    KESTROVAN_AVX512_INLINE __m512 reciprocalOfOnePlusExp2 (__m512 t) noexcept
    {
        const auto n = _mm512_roundscale_ps (t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const auto power = _mm512_scalef_ps (exp2OfFraction (_mm512_sub_ps (t, n)), n);
        return _mm512_div_ps (broadcast (1.0f), _mm512_add_ps (broadcast (1.0f), power));
    }

    /** sigmoid of a gate sum whose column carries the scale already. */
    KESTROVAN_AVX512_INLINE __m512 sigmoidOfScaled (__m512 t) noexcept
    {
        return reciprocalOfOnePlusExp2 (t);
    }

    /** tanh of a gate sum whose column carries the scale already. */
    KESTROVAN_AVX512_INLINE __m512 tanhOfScaled (__m512 t) noexcept
    {
        return _mm512_fmsub_ps (reciprocalOfOnePlusExp2 (t), broadcast (2.0f), broadcast (1.0f));
    }

    KESTROVAN_AVX512_INLINE __m512 tanh (__m512 z) noexcept
    {
        return tanhOfScaled (_mm512_mul_ps (z, broadcast (PreampNetworkKernel::tanhScale)));
    }

    /** Lane j of v in every lane (from the register: no trip through memory). */
    KESTROVAN_AVX512_INLINE __m512 lane (__m512 v, int j) noexcept
    {
        return _mm512_permutexvar_ps (_mm512_set1_epi32 (j), v);
    }

    /** The gain's part of every gate sum: bias + g inputKernel[1]. */
    KESTROVAN_AVX512_INLINE void gateBase (const Weights& w, float gain, float* base) noexcept
    {
        const auto g = broadcast (gain);
        for (int k = 0; k < numColumns; k += lanes)
            _mm512_store_ps (base + k, _mm512_fmadd_ps (g, load (w.inputKernel.data() + numColumns + k), load (w.bias.data() + k)));
    }

    /** All 128 gate sums in eight registers. The recurrent rows are summed in
        two halves (units 0-15 and 16-31) with their own accumulators, which
        halves the chains of dependent additions. */
    KESTROVAN_AVX512_INLINE void gateSums (const Weights& w, __m512 x, const float* base, __m512 hLow, __m512 hHigh,
                                           __m512 (&z)[numGateVectors]) noexcept
    {
        const auto* xKernel = w.inputKernel.data();
        const auto* rows = w.recurrentKernel.data();
        __m512 second[numGateVectors];

        #pragma GCC unroll 8
        for (int k = 0; k < numGateVectors; ++k)
        {
            z[k] = _mm512_fmadd_ps (x, load (xKernel + k * lanes), load (base + k * lanes));
            second[k] = _mm512_mul_ps (lane (hHigh, 0), load (rows + (numUnits / 2) * numColumns + k * lanes));
        }

        #pragma GCC unroll 16
        for (int j = 0; j < numUnits / 2; ++j)
        {
            const auto hj = lane (hLow, j);
            #pragma GCC unroll 8
            for (int k = 0; k < numGateVectors; ++k)
                z[k] = _mm512_fmadd_ps (hj, load (rows + j * numColumns + k * lanes), z[k]);
        }

        #pragma GCC unroll 16
        for (int j = 1; j < numUnits / 2; ++j)
        {
            const auto hj = lane (hHigh, j);
            #pragma GCC unroll 8
            for (int k = 0; k < numGateVectors; ++k)
                second[k] = _mm512_fmadd_ps (hj, load (rows + (numUnits / 2 + j) * numColumns + k * lanes), second[k]);
        }

        #pragma GCC unroll 8
        for (int k = 0; k < numGateVectors; ++k)
            z[k] = _mm512_add_ps (z[k], second[k]);
    }

    KESTROVAN_AVX512_INLINE float denseOutput (const Weights& w, __m512 hLow, __m512 hHigh) noexcept
    {
        const auto* k = w.denseKernel.data();
        return _mm512_reduce_add_ps (_mm512_fmadd_ps (load (k), hLow, _mm512_mul_ps (load (k + lanes), hHigh))) + w.denseBias;
    }

    /** The fed-back state (h and c of the low and high sixteen units), kept in registers over a run. */
    struct Fed
    {
        __m512 hLow, hHigh, cLow, cHigh;
    };

    /** One step: the new state from the fed-back one, fed back in turn. */
    KESTROVAN_AVX512_INLINE void step (const Weights& w, PreampNetworkState& state, bool useHistory, __m512 x,
                                       const float* base, Fed& fed) noexcept
    {
        __m512 z[numGateVectors];
        gateSums (w, x, base, fed.hLow, fed.hHigh, z);

        const auto cLow = _mm512_fmadd_ps (sigmoidOfScaled (z[2]), fed.cLow, _mm512_mul_ps (sigmoidOfScaled (z[0]), tanhOfScaled (z[4])));
        const auto cHigh = _mm512_fmadd_ps (sigmoidOfScaled (z[3]), fed.cHigh, _mm512_mul_ps (sigmoidOfScaled (z[1]), tanhOfScaled (z[5])));
        const auto hLow = _mm512_mul_ps (sigmoidOfScaled (z[6]), tanh (cLow));
        const auto hHigh = _mm512_mul_ps (sigmoidOfScaled (z[7]), tanh (cHigh));

        if (! useHistory)
        {
            fed = { hLow, hHigh, cLow, cHigh };
            return;
        }

        state.writeIndex = state.nextIndex (state.writeIndex);
        auto& newest = state.history[state.writeIndex];
        _mm512_storeu_ps (newest.h, hLow);
        _mm512_storeu_ps (newest.h + lanes, hHigh);
        _mm512_storeu_ps (newest.c, cLow);
        _mm512_storeu_ps (newest.c + lanes, cHigh);

        const auto olderIndex = state.nextIndex (state.writeIndex);
        const auto newerIndex = state.nextIndex (olderIndex);
        const auto& older = state.history[olderIndex];
        const auto& newer = state.history[newerIndex];

        // fed = a older + (1 - a) newer; when the newer one is the newest, it is still in registers.
        const auto newerIsNewest = newerIndex == state.writeIndex;
        const auto a = broadcast (state.olderWeight);
        const auto b = broadcast (1.0f - state.olderWeight);
        fed.hLow = _mm512_fmadd_ps (a, load (older.h), _mm512_mul_ps (b, newerIsNewest ? hLow : load (newer.h)));
        fed.hHigh = _mm512_fmadd_ps (a, load (older.h + lanes), _mm512_mul_ps (b, newerIsNewest ? hHigh : load (newer.h + lanes)));
        fed.cLow = _mm512_fmadd_ps (a, load (older.c), _mm512_mul_ps (b, newerIsNewest ? cLow : load (newer.c)));
        fed.cHigh = _mm512_fmadd_ps (a, load (older.c + lanes), _mm512_mul_ps (b, newerIsNewest ? cHigh : load (newer.c + lanes)));
    }

    KESTROVAN_AVX512 void runAvx512 (const Weights& w, PreampNetworkState& state, const float* samples,
                                     const float* gains, float* outputs, int numSamples, TptHighPass* highPass) noexcept
    {
        alignas (64) float base[numColumns];
        const auto useHistory = state.usesHistory();
        Fed fed { load (state.fed.h), load (state.fed.h + lanes), load (state.fed.c), load (state.fed.c + lanes) };

        if (PreampNetworkKernel::isConstant (gains, numSamples))
        {
            gateBase (w, gains[0], base);
            for (int i = 0; i < numSamples; ++i)
            {
                step (w, state, useHistory, broadcast (samples[i]), base, fed);
                outputs[i] = PreampNetworkKernel::output (samples[i], denseOutput (w, fed.hLow, fed.hHigh), highPass);
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                gateBase (w, gains[i], base);
                step (w, state, useHistory, broadcast (samples[i]), base, fed);
                outputs[i] = PreampNetworkKernel::output (samples[i], denseOutput (w, fed.hLow, fed.hHigh), highPass);
            }
        }

        _mm512_storeu_ps (state.fed.h, fed.hLow);
        _mm512_storeu_ps (state.fed.h + lanes, fed.hHigh);
        _mm512_storeu_ps (state.fed.c, fed.cLow);
        _mm512_storeu_ps (state.fed.c + lanes, fed.cHigh);
    }

    bool cpuHasAvx512() noexcept
    {
        // The compiler's check covers the CPU and that the system saves the 512-bit registers.
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }
}

PreampNetworkKernel::Function PreampNetworkKernel::avx512Kernel() noexcept
{
    return cpuHasAvx512() ? runAvx512 : nullptr;
}

#else

PreampNetworkKernel::Function PreampNetworkKernel::avx512Kernel() noexcept
{
    return nullptr;
}

#endif
