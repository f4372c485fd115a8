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
        // The zero-masked form with every lane selected is the same instruction;
        // the plain one's "undefined" source makes GCC 12 warn once inlined deeply.
        return _mm512_maskz_permutexvar_ps (static_cast<__mmask16> (0xffff), _mm512_set1_epi32 (j), v);
    }

    /** The gain's part of every gate sum: bias + g inputKernel[1]. */
    KESTROVAN_AVX512_INLINE void gateBase (const Weights& w, float gain, float* base) noexcept
    {
        const auto g = broadcast (gain);
        for (int k = 0; k < numColumns; k += lanes)
            _mm512_store_ps (base + k, _mm512_fmadd_ps (g, load (w.inputKernel.data() + numColumns + k), load (w.bias.data() + k)));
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

    /** From the new state of both halves: the state fed back to the next step. */
    KESTROVAN_AVX512_INLINE void feedBack (__m512 hLow, __m512 hHigh, __m512 cLow, __m512 cHigh, PreampNetworkState& state,
                                          bool useHistory, Fed& fed) noexcept
    {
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

    /** From the gate sums: the new state, fed back in turn. */
    KESTROVAN_AVX512_INLINE void advance (const __m512 (&z)[numGateVectors], PreampNetworkState& state, bool useHistory,
                                          Fed& fed) noexcept
    {
        const auto cLow = _mm512_fmadd_ps (sigmoidOfScaled (z[2]), fed.cLow, _mm512_mul_ps (sigmoidOfScaled (z[0]), tanhOfScaled (z[4])));
        const auto cHigh = _mm512_fmadd_ps (sigmoidOfScaled (z[3]), fed.cHigh, _mm512_mul_ps (sigmoidOfScaled (z[1]), tanhOfScaled (z[5])));
        const auto hLow = _mm512_mul_ps (sigmoidOfScaled (z[6]), tanh (cLow));
        const auto hHigh = _mm512_mul_ps (sigmoidOfScaled (z[7]), tanh (cHigh));

        feedBack (hLow, hHigh, cLow, cHigh, state, useHistory, fed);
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

    // One channel. A step's sums cannot start before the previous step's
    // activations end, and the activations are a long chain of dependent
    // operations with little work in it. So the units are taken in two halves
    // (units 0-15 and 16-31) and the work of a step is ordered so that the
    // pipes stay busy along that chain: once the low half's new state is
    // there, its rows are summed into the next step's gates of both halves
    // while the high half is still being activated; when the high half's
    // state arrives, only its own rows are left to add, first into the gates
    // the low half's cell needs, whose activation then runs while the rest
    // is summed.

    constexpr int numGates = 4; // input, forget, candidate, output
    constexpr int cellGates = 3; // the gates the new cell needs: input, forget, candidate

    /** The column of a gate for one half of the units (0: units 0-15, 1: units 16-31). */
    constexpr int gateColumn (int gate, int half) noexcept { return (2 * gate + half) * lanes; }

    /** The four gate sums of one half of the units. */
    struct HalfSums
    {
        __m512 z[numGates];
    };

    /** Starts a half's sums with the part that does not wait for the fed-back state. */
    KESTROVAN_AVX512_INLINE void startSums (const Weights& w, __m512 x, const float* base, int half, HalfSums& sums) noexcept
    {
        #pragma GCC unroll 4
        for (int g = 0; g < numGates; ++g)
            sums.z[g] = _mm512_fmadd_ps (x, load (w.inputKernel.data() + gateColumn (g, half)), load (base + gateColumn (g, half)));
    }

    /** Adds the recurrent rows of the low sixteen units (values h) into a
        half's sums, in two partial sums (even and odd rows) so that the
        chains of dependent adds stay short. */
    KESTROVAN_AVX512_INLINE void addLowRows (const Weights& w, __m512 h, int half, HalfSums& sums) noexcept
    {
        const auto* rows = w.recurrentKernel.data();
        __m512 odd[numGates];

        #pragma GCC unroll 4
        for (int g = 0; g < numGates; ++g)
            odd[g] = _mm512_mul_ps (lane (h, 1), load (rows + numColumns + gateColumn (g, half)));

        #pragma GCC unroll 8
        for (int j = 0; j < lanes; j += 2)
        {
            const auto even = lane (h, j);
            #pragma GCC unroll 4
            for (int g = 0; g < numGates; ++g)
                sums.z[g] = _mm512_fmadd_ps (even, load (rows + j * numColumns + gateColumn (g, half)), sums.z[g]);
            if (j == 0)
                continue;
            const auto next = lane (h, j + 1);
            #pragma GCC unroll 4
            for (int g = 0; g < numGates; ++g)
                odd[g] = _mm512_fmadd_ps (next, load (rows + (j + 1) * numColumns + gateColumn (g, half)), odd[g]);
        }

        #pragma GCC unroll 4
        for (int g = 0; g < numGates; ++g)
            sums.z[g] = _mm512_add_ps (sums.z[g], odd[g]);
    }

    /** Adds the recurrent rows of the high sixteen units (values h) into the
        gates first to last-1 of a half's sums. These rows wait for the
        newest state, so they are summed in three partial sums: short chains
        that the pipes can run side by side. */
    KESTROVAN_AVX512_INLINE void addHighRows (const Weights& w, __m512 h, int half, HalfSums& sums, int first, int last) noexcept
    {
        constexpr int partials = 3;
        const auto* rows = w.recurrentKernel.data() + lanes * numColumns;
        __m512 part[partials][numGates];

        #pragma GCC unroll 4
        for (int g = first; g < last; ++g)
            part[0][g] = sums.z[g];

        #pragma GCC unroll 16
        for (int j = 0; j < lanes; ++j)
        {
            const auto unit = lane (h, j);
            const int p = j % partials;
            #pragma GCC unroll 4
            for (int g = first; g < last; ++g)
            {
                const auto weights = load (rows + j * numColumns + gateColumn (g, half));
                part[p][g] = p > 0 && j == p ? _mm512_mul_ps (unit, weights) : _mm512_fmadd_ps (unit, weights, part[p][g]);
            }
        }

        #pragma GCC unroll 4
        for (int g = first; g < last; ++g)
            sums.z[g] = _mm512_add_ps (part[0][g], _mm512_add_ps (part[1][g], part[2][g]));
    }

    /** 2^t with its power of two limited to 2^40 (where a sigmoid is 0 and a
        tanh is -1 to float precision), so that a product of three such terms
        stays finite. The limit is taken beside the polynomial, off its path. */
    KESTROVAN_AVX512_INLINE __m512 exp2Limited (__m512 t) noexcept
    {
        const auto n = _mm512_roundscale_ps (t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        return _mm512_scalef_ps (exp2OfFraction (_mm512_sub_ps (t, n)), _mm512_min_ps (n, broadcast (40.0f)));
    }

    /** The new cell and output of one half of the units from its gate sums.
        With p = 2^(gate sum) (the columns carry the activations' scales) the
        gates are 1 / (1 + p), and (1 - p) / (1 + p) for the candidate's tanh.
        The cell's two products and their sum are put over one denominator,
        and so are the output gate and the cell's tanh: two divisions on the
        chain instead of seven. The cell is worked out scaled as the tanh
        needs it (s c, s = tanhScale):
            s c' = [s c (1 + p_i)(1 + p_k) + s (1 - p_k)(1 + p_f)] / [(1 + p_f)(1 + p_i)(1 + p_k)]
            h' = (1 - p_c) / [(1 + p_c)(1 + p_o)],  p_c = 2^(s c'). */
    KESTROVAN_AVX512_INLINE void updateHalf (const HalfSums& sums, __m512 fedC, __m512& h, __m512& c) noexcept
    {
        constexpr auto s = PreampNetworkKernel::tanhScale;
        const auto one = broadcast (1.0f);
        const auto pi = exp2Limited (sums.z[0]);
        const auto pf = exp2Limited (sums.z[1]);
        const auto pk = exp2Limited (sums.z[2]);
        const auto po = exp2Limited (sums.z[3]);

        const auto onePlusPi = _mm512_add_ps (one, pi);
        const auto inputDenominator = _mm512_fmadd_ps (pk, onePlusPi, onePlusPi);
        const auto candidateNumerator = _mm512_mul_ps (_mm512_fnmadd_ps (pk, broadcast (s), broadcast (s)), _mm512_add_ps (one, pf));
        const auto numerator = _mm512_fmadd_ps (_mm512_mul_ps (fedC, broadcast (s)), inputDenominator, candidateNumerator);
        const auto denominator = _mm512_fmadd_ps (pf, inputDenominator, inputDenominator);
        const auto scaledC = _mm512_div_ps (numerator, denominator);
        c = _mm512_mul_ps (scaledC, broadcast (1.0f / s));

        const auto pc = exp2Limited (scaledC);
        const auto onePlusPo = _mm512_add_ps (one, po);
        h = _mm512_div_ps (_mm512_sub_ps (one, pc), _mm512_fmadd_ps (pc, onePlusPo, onePlusPo));
    }

    /** The part of step i's sums that the low half's fed-back state completes. */
    KESTROVAN_AVX512_INLINE void startStep (const Weights& w, const float* samples, const float* gains, int i, bool steadyGain,
                                            float* base, const Fed& fed, HalfSums& low, HalfSums& high) noexcept
    {
        if (i == 0 || ! steadyGain)
            gateBase (w, gains[i], base);
        const auto x = broadcast (samples[i]);
        startSums (w, x, base, 0, low);
        addLowRows (w, fed.hLow, 0, low);
        startSums (w, x, base, 1, high);
        addLowRows (w, fed.hLow, 1, high);
    }

    KESTROVAN_AVX512 void runAvx512 (const Weights& w, PreampNetworkState& state, const float* samples,
                                     const float* gains, float* outputs, int numSamples, TptHighPass* highPass) noexcept
    {
        alignas (64) float base[numColumns];
        const auto useHistory = state.usesHistory();
        const auto steadyGain = PreampNetworkKernel::isConstant (gains, numSamples);
        auto fed = loadFed (state);
        HalfSums low, high;

        startStep (w, samples, gains, 0, steadyGain, base, fed, low, high);
        for (int i = 0; i < numSamples; ++i)
        {
            __m512 hLow, cLow, hHigh, cHigh;
            addHighRows (w, fed.hHigh, 0, low, 0, cellGates);
            addHighRows (w, fed.hHigh, 0, low, cellGates, numGates);
            updateHalf (low, fed.cLow, hLow, cLow);
            addHighRows (w, fed.hHigh, 1, high, 0, cellGates);
            addHighRows (w, fed.hHigh, 1, high, cellGates, numGates);
            updateHalf (high, fed.cHigh, hHigh, cHigh);
            feedBack (hLow, hHigh, cLow, cHigh, state, useHistory, fed);

            // Read before the output is written: `outputs` may be `samples`.
            const auto x = samples[i];
            if (i + 1 < numSamples)
                startStep (w, samples, gains, i + 1, steadyGain, base, fed, low, high);
            outputs[i] = PreampNetworkKernel::output (x, denseOutput (w, fed.hLow, fed.hHigh), highPass);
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
