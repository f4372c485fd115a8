#include "PreampNetworkKernel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The portable kernel: C++ in loops of fixed length over contiguous arrays,
// which compilers turn into vector code for whatever the target's baseline
// offers (SSE2 on any x86-64, NEON on ARM). The activations use the same
// polynomial as the vector kernels, so all kernels agree to rounding.

namespace
{
    using Weights = PreampNetworkKernel::Weights;
    constexpr int numUnits = PreampNetworkKernel::numUnits;
    constexpr int numColumns = PreampNetworkKernel::numColumns;

    /** Adding and subtracting 1.5 * 2^23 rounds a float of magnitude below
        2^22 to the nearest integer (ties to even), in any vector unit. */
    constexpr float roundingConstant = 12582912.0f;

    /** 2^f for f in [-0.5, 0.5], of one float or of four at a time. */
    template <typename Value>
    inline Value exp2OfFraction (Value f) noexcept
    {
        constexpr auto* p = PreampNetworkKernel::exp2Coefficients;
        const auto f2 = f * f;
        const auto low = p[0] + p[1] * f;
        const auto mid = p[2] + p[3] * f;
        const auto high = p[4] + p[5] * f;
        return low + f2 * (mid + f2 * high);
    }

    /** 1 / (1 + 2^t) for t in [-126, 126]; 2^round(t) is built in the exponent bits. */
    inline float reciprocalOfOnePlusExp2 (float t) noexcept
    {
        const auto n = (t + roundingConstant) - roundingConstant;
        const auto mantissa = exp2OfFraction (t - n);
        const auto bits = static_cast<std::int32_t> ((static_cast<std::int32_t> (n) + 127) << 23);
        float power;
        std::memcpy (&power, &bits, sizeof (power));
        return 1.0f / (1.0f + mantissa * power);
    }

    /** out[k] = 1 / (1 + 2^t[k]) for `count` values. The exponents are
        limited to [-126, 126] (where the result is 0 or 1 to float precision
        anyway) in a loop of their own, so that the compiler vectorises both
        loops instead of duplicating the second one for the limits. */
    inline void logistic (const float* t, float* out, int count) noexcept
    {
        float exponents[numColumns];
        for (int k = 0; k < count; ++k)
            exponents[k] = std::min (std::max (t[k], -126.0f), 126.0f);

        for (int k = 0; k < count; ++k)
            out[k] = reciprocalOfOnePlusExp2 (exponents[k]);
    }

    /** The gain's part of every gate sum: bias + g inputKernel[1]. */
    inline void gateBase (const Weights& w, float g, float* base) noexcept
    {
        for (int k = 0; k < numColumns; ++k)
            base[k] = w.bias[(size_t) k] + g * w.inputKernel[(size_t) (numColumns + k)];
    }

#if defined(__GNUC__)
    /** Four floats in the target's vector registers (SSE2 on any x86-64, NEON
        on ARM; GCC and Clang lower it to scalar code where there is none). */
    typedef float Lanes __attribute__ ((vector_size (16)));
    constexpr int lanesPerVector = 4;
    constexpr int accumulators = 8; // 32 gate sums held in registers while the recurrent rows stream past

    inline Lanes loadLanes (const float* p) noexcept
    {
        Lanes v;
        __builtin_memcpy (&v, p, sizeof (v));
        return v;
    }

    /** The gate sums, z = base + x inputKernel[0] + recurrentKernel^T h. */
    inline void gateSums (const Weights& w, float x, const float* base, const float* h, float* z) noexcept
    {
        constexpr int chunk = accumulators * lanesPerVector;
        for (int first = 0; first < numColumns; first += chunk)
        {
            Lanes sums[accumulators];
            #pragma GCC unroll 8
            for (int q = 0; q < accumulators; ++q)
            {
                const auto column = first + q * lanesPerVector;
                sums[q] = loadLanes (base + column) + x * loadLanes (w.inputKernel.data() + column);
            }

            const auto* row = w.recurrentKernel.data() + first;
            for (int j = 0; j < numUnits; ++j, row += numColumns)
            {
                const auto hj = h[j];
                #pragma GCC unroll 8
                for (int q = 0; q < accumulators; ++q)
                    sums[q] += hj * loadLanes (row + q * lanesPerVector);
            }

            __builtin_memcpy (z + first, sums, sizeof (sums));
        }
    }
    typedef std::int32_t Integers __attribute__ ((vector_size (16)));

    inline Lanes splat (float value) noexcept
    {
        return Lanes { value, value, value, value };
    }

    /** 1 / (1 + 2^t), four at a time; t is limited to [-126, 126] first. */
    inline Lanes reciprocalOfOnePlusExp2 (Lanes t) noexcept
    {
        t = t < splat (-126.0f) ? splat (-126.0f) : t;
        t = t > splat (126.0f) ? splat (126.0f) : t;
        const auto n = (t + roundingConstant) - roundingConstant;
        const auto mantissa = exp2OfFraction (t - n);
        const auto power = reinterpret_cast<Lanes> ((__builtin_convertvector (n, Integers) + 127) << 23);
        return 1.0f / (1.0f + mantissa * power);
    }

    /** Gates from their sums (sigmoid, sigmoid, tanh, sigmoid; the columns
        carry their scales already), then the new cell and output, four units
        at a time. */
    inline void updateCell (const float* z, const float* fedC, float* newH, float* newC) noexcept
    {
        for (int u = 0; u < numUnits; u += lanesPerVector)
        {
            const auto input = reciprocalOfOnePlusExp2 (loadLanes (z + u));
            const auto forget = reciprocalOfOnePlusExp2 (loadLanes (z + numUnits + u));
            const auto candidate = 2.0f * reciprocalOfOnePlusExp2 (loadLanes (z + 2 * numUnits + u)) - 1.0f;
            const auto output = reciprocalOfOnePlusExp2 (loadLanes (z + 3 * numUnits + u));
            const auto cell = forget * loadLanes (fedC + u) + input * candidate;
            const auto squashed = 2.0f * reciprocalOfOnePlusExp2 (cell * PreampNetworkKernel::tanhScale) - 1.0f;
            const auto hidden = output * squashed;
            __builtin_memcpy (newC + u, &cell, sizeof (cell));
            __builtin_memcpy (newH + u, &hidden, sizeof (hidden));
        }
    }
#else
    /** The gate sums, z = base + x inputKernel[0] + recurrentKernel^T h. */
    inline void gateSums (const Weights& w, float x, const float* base, const float* h, float* z) noexcept
    {
        for (int k = 0; k < numColumns; ++k)
            z[k] = base[k] + x * w.inputKernel[(size_t) k];

        const auto* row = w.recurrentKernel.data();
        for (int j = 0; j < numUnits; ++j, row += numColumns)
            for (int k = 0; k < numColumns; ++k)
                z[k] += h[j] * row[k];
    }

    /** Gates from their sums (sigmoid, sigmoid, tanh, sigmoid; the columns
        carry their scales already), then the new cell and output. */
    inline void updateCell (const float* z, const float* fedC, float* newH, float* newC) noexcept
    {
        float gates[numColumns];
        logistic (z, gates, numColumns);

        float cells[numUnits], scaledCells[numUnits], squashed[numUnits];
        for (int u = 0; u < numUnits; ++u)
        {
            cells[u] = gates[numUnits + u] * fedC[u] + gates[u] * (2.0f * gates[2 * numUnits + u] - 1.0f);
            scaledCells[u] = cells[u] * PreampNetworkKernel::tanhScale;
        }

        logistic (scaledCells, squashed, numUnits);

        for (int u = 0; u < numUnits; ++u)
        {
            newC[u] = cells[u];
            newH[u] = gates[3 * numUnits + u] * (2.0f * squashed[u] - 1.0f);
        }
    }

#endif

    float denseOutput (const Weights& w, const float* h) noexcept
    {
        // Four partial sums keep the additions from forming one long chain.
        float sums[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        for (int u = 0; u < numUnits; u += 4)
            for (int k = 0; k < 4; ++k)
                sums[k] += w.denseKernel[(size_t) (u + k)] * h[u + k];
        return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + w.denseBias;
    }

    /** One step: the new state from the fed-back one, fed back in turn. */
    void step (const Weights& w, PreampNetworkState& state, float x, const float* base) noexcept
    {
        alignas (64) float z[numColumns];
        auto& fed = state.fed;
        gateSums (w, x, base, fed.h, z);

        if (! state.usesHistory())
        {
            updateCell (z, fed.c, fed.h, fed.c);
            return;
        }

        state.writeIndex = state.nextIndex (state.writeIndex);
        auto& newest = state.history[state.writeIndex];
        updateCell (z, fed.c, newest.h, newest.c);

        const auto olderIndex = state.nextIndex (state.writeIndex);
        const auto& older = state.history[olderIndex];
        const auto& newer = state.history[state.nextIndex (olderIndex)];
        const auto a = state.olderWeight;
        const auto b = 1.0f - a;
        for (int u = 0; u < numUnits; ++u)
        {
            fed.h[u] = a * older.h[u] + b * newer.h[u];
            fed.c[u] = a * older.c[u] + b * newer.c[u];
        }
    }

    void runPortable (const Weights& w, PreampNetworkState& state, const float* samples, const float* gains,
                      float* outputs, int numSamples, TptHighPass* highPass) noexcept
    {
        alignas (64) float base[numColumns];
        const auto constantGain = PreampNetworkKernel::isConstant (gains, numSamples);
        if (constantGain)
            gateBase (w, gains[0], base);

        for (int i = 0; i < numSamples; ++i)
        {
            if (! constantGain)
                gateBase (w, gains[i], base);

            step (w, state, samples[i], base);
            outputs[i] = PreampNetworkKernel::output (samples[i], denseOutput (w, state.fed.h), highPass);
        }
    }
}

PreampNetworkKernel::Function PreampNetworkKernel::portable() noexcept
{
    return runPortable;
}
