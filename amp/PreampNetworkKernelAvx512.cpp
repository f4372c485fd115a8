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

    /** The sums of both networks of a pair, which share their weights: each
        weight loaded once serves both, and the two independent recurrences
        keep each other's waits filled. */
    KESTROVAN_AVX512_INLINE void gateSumsOfPair (const Weights& w, __m512 x0, __m512 x1, const float* base0, const float* base1,
                                                 const Fed& fed0, const Fed& fed1, __m512 (&z0)[numGateVectors],
                                                 __m512 (&z1)[numGateVectors]) noexcept
    {
        const auto* xKernel = w.inputKernel.data();
        const auto* rows = w.recurrentKernel.data();

        #pragma GCC unroll 8
        for (int k = 0; k < numGateVectors; ++k)
        {
            const auto xWeights = load (xKernel + k * lanes);
            z0[k] = _mm512_fmadd_ps (x0, xWeights, load (base0 + k * lanes));
            z1[k] = _mm512_fmadd_ps (x1, xWeights, load (base1 + k * lanes));
        }

        #pragma GCC unroll 32
        for (int j = 0; j < numUnits; ++j)
        {
            const auto h0 = lane (j < lanes ? fed0.hLow : fed0.hHigh, j % lanes);
            const auto h1 = lane (j < lanes ? fed1.hLow : fed1.hHigh, j % lanes);
            #pragma GCC unroll 8
            for (int k = 0; k < numGateVectors; ++k)
            {
                const auto weights = load (rows + j * numColumns + k * lanes);
                z0[k] = _mm512_fmadd_ps (h0, weights, z0[k]);
                z1[k] = _mm512_fmadd_ps (h1, weights, z1[k]);
            }
        }
    }

    /** From the gate sums: the new state, fed back in turn. */
    KESTROVAN_AVX512_INLINE void advance (const __m512 (&z)[numGateVectors], PreampNetworkState& state, bool useHistory,
                                          Fed& fed) noexcept
    {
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

    /** One step: the new state from the fed-back one, fed back in turn. */
    KESTROVAN_AVX512_INLINE void step (const Weights& w, PreampNetworkState& state, bool useHistory, __m512 x,
                                       const float* base, Fed& fed) noexcept
    {
        __m512 z[numGateVectors];
        gateSums (w, x, base, fed.hLow, fed.hHigh, z);
        advance (z, state, useHistory, fed);
    }

    KESTROVAN_AVX512_INLINE Fed loadFed (const PreampNetworkState& state) noexcept
    {
        return { load (state.fed.h), load (state.fed.h + lanes), load (state.fed.c), load (state.fed.c + lanes) };
    }

    KESTROVAN_AVX512_INLINE void storeFed (const Fed& fed, PreampNetworkState& state) noexcept
    {
        _mm512_storeu_ps (state.fed.h, fed.hLow);
        _mm512_storeu_ps (state.fed.h + lanes, fed.hHigh);
        _mm512_storeu_ps (state.fed.c, fed.cLow);
        _mm512_storeu_ps (state.fed.c + lanes, fed.cHigh);
    }

    KESTROVAN_AVX512 void runAvx512 (const Weights& w, PreampNetworkState& state, const float* samples,
                                     const float* gains, float* outputs, int numSamples, TptHighPass* highPass) noexcept
    {
        alignas (64) float base[numColumns];
        const auto useHistory = state.usesHistory();
        auto fed = loadFed (state);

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

        storeFed (fed, state);
    }

    KESTROVAN_AVX512 void runAvx512Pair (const Weights& w, PreampNetworkState* const states[2], const float* const samples[2],
                                         const float* const gains[2], float* const outputs[2], int numSamples,
                                         TptHighPass* const highPasses[2]) noexcept
    {
        alignas (64) float base0[numColumns];
        alignas (64) float base1[numColumns];
        auto& state0 = *states[0];
        auto& state1 = *states[1];
        const auto useHistory = state0.usesHistory();
        auto fed0 = loadFed (state0);
        auto fed1 = loadFed (state1);

        const auto steadyGains = PreampNetworkKernel::isConstant (gains[0], numSamples)
                                 && PreampNetworkKernel::isConstant (gains[1], numSamples);
        if (steadyGains)
        {
            gateBase (w, gains[0][0], base0);
            gateBase (w, gains[1][0], base1);
        }

        for (int i = 0; i < numSamples; ++i)
        {
            if (! steadyGains)
            {
                gateBase (w, gains[0][i], base0);
                gateBase (w, gains[1][i], base1);
            }

            const auto x0 = samples[0][i], x1 = samples[1][i];
            __m512 z0[numGateVectors], z1[numGateVectors];
            gateSumsOfPair (w, broadcast (x0), broadcast (x1), base0, base1, fed0, fed1, z0, z1);
            advance (z0, state0, useHistory, fed0);
            advance (z1, state1, useHistory, fed1);
            outputs[0][i] = PreampNetworkKernel::output (x0, denseOutput (w, fed0.hLow, fed0.hHigh), highPasses[0]);
            outputs[1][i] = PreampNetworkKernel::output (x1, denseOutput (w, fed1.hLow, fed1.hHigh), highPasses[1]);
        }

        storeFed (fed0, state0);
        storeFed (fed1, state1);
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

PreampNetworkKernel::PairFunction PreampNetworkKernel::avx512PairKernel() noexcept
{
    return cpuHasAvx512() ? runAvx512Pair : nullptr;
}

#else

PreampNetworkKernel::Function PreampNetworkKernel::avx512Kernel() noexcept
{
    return nullptr;
}

PreampNetworkKernel::PairFunction PreampNetworkKernel::avx512PairKernel() noexcept
{
    return nullptr;
}

#endif
