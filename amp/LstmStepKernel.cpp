#include "LstmStepKernel.h"

#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 #define KESTROVAN_HAS_X86_KERNELS 1
#else
 #define KESTROVAN_HAS_X86_KERNELS 0
#endif

namespace
{
    constexpr int numUnits = PreampModelWeights::numUnits;
    constexpr int numColumns = PreampModelWeights::numGateColumns;

    float sigmoid (float z) noexcept
    {
        return 1.0f / (1.0f + std::exp (-z));
    }

    void portableStep (const PreampModelWeights& w, float x, float g, float* h, float* c) noexcept
    {
        alignas (32) float z[numColumns];
        for (int k = 0; k < numColumns; ++k)
            z[k] = w.bias[(size_t) k] + x * w.inputKernel[(size_t) k] + g * w.inputKernel[(size_t) (numColumns + k)];

        for (int j = 0; j < numUnits; ++j)
        {
            const auto hj = h[j];
            const auto* row = w.recurrentKernel.data() + j * numColumns;
            for (int k = 0; k < numColumns; ++k)
                z[k] += hj * row[k];
        }

        for (int u = 0; u < numUnits; ++u)
        {
            const auto input = sigmoid (z[u]);
            const auto forget = sigmoid (z[numUnits + u]);
            const auto candidate = std::tanh (z[2 * numUnits + u]);
            const auto output = sigmoid (z[3 * numUnits + u]);
            c[u] = forget * c[u] + input * candidate;
            h[u] = output * std::tanh (c[u]);
        }
    }

    float portableDenseOutput (const PreampModelWeights& w, const float* h) noexcept
    {
        // Four partial sums keep the additions from forming one long chain.
        float sums[4] = { w.denseBias, 0.0f, 0.0f, 0.0f };
        for (int u = 0; u < numUnits; u += 4)
            for (int k = 0; k < 4; ++k)
                sums[k] += w.denseKernel[(size_t) (u + k)] * h[u + k];
        return (sums[0] + sums[1]) + (sums[2] + sums[3]);
    }

#if KESTROVAN_HAS_X86_KERNELS
    #define KESTROVAN_AVX2 __attribute__ ((target ("avx2,fma")))

    /** 2^(scale * z) for eight floats: the exponent is split into its
        nearest integer n and a fraction f in [-0.5, 0.5]; 2^f comes from a
        degree-5 polynomial (fitted to relative error 2.2e-7, the rounding
        level of single precision) and 2^n is built in the exponent bits. */
    KESTROVAN_AVX2 inline __m256 exp2Scaled8 (__m256 z, float scale) noexcept
    {
        auto t = _mm256_mul_ps (z, _mm256_set1_ps (scale));
        t = _mm256_min_ps (_mm256_max_ps (t, _mm256_set1_ps (-126.0f)), _mm256_set1_ps (126.0f));
        const auto n = _mm256_round_ps (t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        const auto f = _mm256_sub_ps (t, n);

        auto p = _mm256_set1_ps (1.326697039e-3f);
        p = _mm256_fmadd_ps (p, f, _mm256_set1_ps (9.675459746e-3f));
        p = _mm256_fmadd_ps (p, f, _mm256_set1_ps (5.550742616e-2f));
        p = _mm256_fmadd_ps (p, f, _mm256_set1_ps (2.402212175e-1f));
        p = _mm256_fmadd_ps (p, f, _mm256_set1_ps (6.931469492e-1f));
        p = _mm256_fmadd_ps (p, f, _mm256_set1_ps (1.000000071f));

        const auto exponent = _mm256_slli_epi32 (_mm256_add_epi32 (_mm256_cvtps_epi32 (n), _mm256_set1_epi32 (127)), 23);
        return _mm256_mul_ps (p, _mm256_castsi256_ps (exponent));
    }

    /** 1 / d from the approximate reciprocal refined by one Newton step
        (relative error about 1e-7, well under the 1e-5 the model needs, and
        much cheaper than a division). */
    KESTROVAN_AVX2 inline __m256 reciprocal8 (__m256 d) noexcept
    {
        const auto r = _mm256_rcp_ps (d);
        return _mm256_fmadd_ps (_mm256_fnmadd_ps (d, r, _mm256_set1_ps (1.0f)), r, r);
    }

    constexpr float log2e = 1.44269504088896341f;

    /** 1 / (1 + e^-z). */
    KESTROVAN_AVX2 inline __m256 sigmoid8 (__m256 z) noexcept
    {
        return reciprocal8 (_mm256_add_ps (_mm256_set1_ps (1.0f), exp2Scaled8 (z, -log2e)));
    }

    /** tanh (z) = 2 / (1 + e^-2z) - 1. */
    KESTROVAN_AVX2 inline __m256 tanh8 (__m256 z) noexcept
    {
        const auto s = reciprocal8 (_mm256_add_ps (_mm256_set1_ps (1.0f), exp2Scaled8 (z, -2.0f * log2e)));
        return _mm256_fmadd_ps (s, _mm256_set1_ps (2.0f), _mm256_set1_ps (-1.0f));
    }

    KESTROVAN_AVX2 inline __m256 load8 (const float* p) noexcept
    {
        return _mm256_load_ps (p);
    }

    /** Gate sums start from the bias and the two inputs. */
    KESTROVAN_AVX2 inline __m256 inputTerms (const PreampModelWeights& w, __m256 x, __m256 g, int column) noexcept
    {
        const auto* kernel = w.inputKernel.data();
        return _mm256_fmadd_ps (g, load8 (kernel + numColumns + column),
                                _mm256_fmadd_ps (x, load8 (kernel + column), load8 (w.bias.data() + column)));
    }

    /** The vector kernel works through the units sixteen at a time: it sums
        the four gates of those units (eight accumulators that stay in
        registers while each recurrent weight row streams past once), then
        updates their cells and outputs. The new outputs go to a scratch copy,
        since the second group still reads all of the previous ones. */
    KESTROVAN_AVX2 void avx2Step (const PreampModelWeights& w, float x, float g, float* h, float* c) noexcept
    {
        const auto xv = _mm256_set1_ps (x);
        const auto gv = _mm256_set1_ps (g);
        alignas (32) float newH[numUnits];

        for (int first = 0; first < numUnits; first += 16)
        {
            const int ci = first, cf = numUnits + first, cc = 2 * numUnits + first, co = 3 * numUnits + first;
            auto inputA = inputTerms (w, xv, gv, ci), inputB = inputTerms (w, xv, gv, ci + 8);
            auto forgetA = inputTerms (w, xv, gv, cf), forgetB = inputTerms (w, xv, gv, cf + 8);
            auto candidateA = inputTerms (w, xv, gv, cc), candidateB = inputTerms (w, xv, gv, cc + 8);
            auto outputA = inputTerms (w, xv, gv, co), outputB = inputTerms (w, xv, gv, co + 8);

            const auto* row = w.recurrentKernel.data();
            for (int j = 0; j < numUnits; ++j, row += numColumns)
            {
                const auto hj = _mm256_broadcast_ss (h + j);
                inputA = _mm256_fmadd_ps (hj, load8 (row + ci), inputA);
                inputB = _mm256_fmadd_ps (hj, load8 (row + ci + 8), inputB);
                forgetA = _mm256_fmadd_ps (hj, load8 (row + cf), forgetA);
                forgetB = _mm256_fmadd_ps (hj, load8 (row + cf + 8), forgetB);
                candidateA = _mm256_fmadd_ps (hj, load8 (row + cc), candidateA);
                candidateB = _mm256_fmadd_ps (hj, load8 (row + cc + 8), candidateB);
                outputA = _mm256_fmadd_ps (hj, load8 (row + co), outputA);
                outputB = _mm256_fmadd_ps (hj, load8 (row + co + 8), outputB);
            }

            const auto cellA = _mm256_fmadd_ps (sigmoid8 (forgetA), _mm256_loadu_ps (c + first),
                                                _mm256_mul_ps (sigmoid8 (inputA), tanh8 (candidateA)));
            const auto cellB = _mm256_fmadd_ps (sigmoid8 (forgetB), _mm256_loadu_ps (c + first + 8),
                                                _mm256_mul_ps (sigmoid8 (inputB), tanh8 (candidateB)));
            _mm256_storeu_ps (c + first, cellA);
            _mm256_storeu_ps (c + first + 8, cellB);
            _mm256_store_ps (newH + first, _mm256_mul_ps (sigmoid8 (outputA), tanh8 (cellA)));
            _mm256_store_ps (newH + first + 8, _mm256_mul_ps (sigmoid8 (outputB), tanh8 (cellB)));
        }

        for (int first = 0; first < numUnits; first += 8)
            _mm256_storeu_ps (h + first, _mm256_load_ps (newH + first));
    }

    KESTROVAN_AVX2 float avx2DenseOutput (const PreampModelWeights& w, const float* h) noexcept
    {
        const auto* k = w.denseKernel.data();
        auto sum = _mm256_mul_ps (load8 (k), _mm256_loadu_ps (h));
        sum = _mm256_fmadd_ps (load8 (k + 8), _mm256_loadu_ps (h + 8), sum);
        sum = _mm256_fmadd_ps (load8 (k + 16), _mm256_loadu_ps (h + 16), sum);
        sum = _mm256_fmadd_ps (load8 (k + 24), _mm256_loadu_ps (h + 24), sum);
        auto quad = _mm_add_ps (_mm256_castps256_ps128 (sum), _mm256_extractf128_ps (sum, 1));
        quad = _mm_add_ps (quad, _mm_movehl_ps (quad, quad));
        quad = _mm_add_ss (quad, _mm_shuffle_ps (quad, quad, 1));
        return _mm_cvtss_f32 (quad) + w.denseBias;
    }

    bool cpuSupportsAvx2Fma() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }
#endif
}

LstmStepKernel::Function LstmStepKernel::portable() noexcept
{
    return portableStep;
}

LstmStepKernel::Function LstmStepKernel::avx2Fma() noexcept
{
#if KESTROVAN_HAS_X86_KERNELS
    static const bool supported = cpuSupportsAvx2Fma();
    return supported ? avx2Step : nullptr;
#else
    return nullptr;
#endif
}

LstmStepKernel::Function LstmStepKernel::best() noexcept
{
    static const Function chosen = avx2Fma() != nullptr ? avx2Fma() : portable();
    return chosen;
}

LstmStepKernel::DenseFunction LstmStepKernel::portableDense() noexcept
{
    return portableDenseOutput;
}

LstmStepKernel::DenseFunction LstmStepKernel::avx2FmaDense() noexcept
{
#if KESTROVAN_HAS_X86_KERNELS
    return avx2Fma() != nullptr ? avx2DenseOutput : nullptr;
#else
    return nullptr;
#endif
}

LstmStepKernel::DenseFunction LstmStepKernel::bestDense() noexcept
{
    static const DenseFunction chosen = avx2FmaDense() != nullptr ? avx2FmaDense() : portableDense();
    return chosen;
}
