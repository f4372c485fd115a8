/*
 * Runs direct-form FIR filters over float blocks: output[n] = addend[n] + sum of taps[k] * input[n
 * - k]. The taps live in one buffer laid out by set and response channel. One loop body is
 * compiled as portable, AVX2 and AVX-512 kernels, and prepare picks the fastest the CPU supports
 * once per process. setResponse copies responses into a set, zero-padded to numTaps. process runs
 * the kernel for one channel, and the kernel reads up to numTaps samples before input, so the
 * caller keeps that much history in front of each block.
 */
#include "DirectFormFir.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
#endif

// The kernel body is written once and compiled for several instruction sets,
// like the spectral kernels: a vector of 16 floats becomes one AVX-512
// register, two AVX2 registers or four SSE registers.
#define KESTROVAN_INLINE inline __attribute__ ((always_inline))

namespace
{
    // A GCC vector of 16 floats (64 bytes); arithmetic on it works lane by lane.
    typedef float Lanes __attribute__ ((vector_size (64)));
    constexpr int numLanes = 16;

    /** sum += tap * source[0 .. 15] (unaligned). */
    KESTROVAN_INLINE void multiplyAdd (Lanes& sum, float tap, const float* source) noexcept
    {
        Lanes lanes;
        // memcpy makes an unaligned load.
        std::memcpy (&lanes, source, sizeof (lanes));
        sum += tap * lanes;
    }

    /** Sixteen outputs at a time, over the taps four by four into four sums:
        four independent chains of multiply-adds keep the pipeline busy even
        when a block holds only sixteen samples. */
    KESTROVAN_INLINE void firBody (const float* __restrict input, const float* __restrict taps, int numTaps,
                                   float* __restrict output, int numSamples, const float* __restrict addend) noexcept
    {
        // Each pass makes 16 outputs; count limits the addend copy and the store in the last,
        // partial block. Stepping k by 4 stays within the taps because prepare requires a multiple
        // of 16.
        for (int start = 0; start < numSamples; start += numLanes)
        {
            const auto* x = input + start;
            const auto count = std::min (numLanes, numSamples - start);
            // The addend seeds sum0 only, so it is added exactly once.
            Lanes sum0 {}, sum1 {}, sum2 {}, sum3 {};
            if (addend != nullptr)
                std::memcpy (&sum0, addend + start, sizeof (float) * (size_t) count);

            for (int k = 0; k < numTaps; k += 4)
            {
                multiplyAdd (sum0, taps[k], x - k);
                multiplyAdd (sum1, taps[k + 1], x - k - 1);
                multiplyAdd (sum2, taps[k + 2], x - k - 2);
                multiplyAdd (sum3, taps[k + 3], x - k - 3);
            }

            const Lanes sum = (sum0 + sum1) + (sum2 + sum3);
            std::memcpy (output + start, &sum, sizeof (float) * (size_t) count);
        }
    }

    // Built for the compiler's default target and used on any CPU.
    void firPortable (const float* input, const float* taps, int numTaps, float* output, int numSamples,
                      const float* addend) noexcept
    {
        firBody (input, taps, numTaps, output, numSamples, addend);
    }

   #if defined(__x86_64__) || defined(__i386__)
    // The target attribute lets the same body use 256-bit AVX2 and FMA; kernelFor hands it out
    // only when the CPU has both.
    __attribute__ ((target ("avx2,fma")))
    void firAvx2 (const float* input, const float* taps, int numTaps, float* output, int numSamples,
                  const float* addend) noexcept
    {
        firBody (input, taps, numTaps, output, numSamples, addend);
    }

    /** AVX-512: the input is loaded sixteen samples at a time and each of the
        sixteen shifts between two such loads is made in registers (valignd),
        instead of sixteen unaligned loads, most of which would straddle two
        cache lines. Eight sums keep the multiply-adds independent. */
    template <int shift>
    __attribute__ ((target ("avx512f,fma"), always_inline)) inline
    void shiftedMultiplyAdd (__m512* sums, __m512 newer, __m512 older, const float* taps) noexcept
    {
        // Lane l: input[l - shift] (the older load holds the samples before the newer one).
        const auto shifted = shift == 0 ? newer
                                        : _mm512_castsi512_ps (_mm512_alignr_epi32 (_mm512_castps_si512 (newer),
                                                                                    _mm512_castps_si512 (older),
                                                                                    (16 - shift) & 15));
        // Example, shift 3: alignr by 13 gives lanes 0 to 2 from older's lanes 13 to 15 (x[-3] to
        // x[-1]) and lanes 3 to 15 from newer's 0 to 12. The 16 shifts share 8 sums, two each.
        sums[shift & 7] = _mm512_fmadd_ps (_mm512_set1_ps (taps[shift]), shifted, sums[shift & 7]);
    }

    template <int... shifts>
    __attribute__ ((target ("avx512f,fma"), always_inline)) inline
    void allShifts (__m512* sums, __m512 newer, __m512 older, const float* taps,
                    std::integer_sequence<int, shifts...>) noexcept
    {
        (shiftedMultiplyAdd<shifts> (sums, newer, older, taps), ...);
    }

    __attribute__ ((target ("avx512f,avx512dq,avx512bw,avx512vl,fma")))
    void firAvx512 (const float* input, const float* taps, int numTaps, float* output, int numSamples,
                    const float* addend) noexcept
    {
        for (int start = 0; start < numSamples; start += numLanes)
        {
            const auto* x = input + start;
            const auto count = std::min (numLanes, numSamples - start);
            // count 16 gives 0xffff, count 5 gives 0x1f; masked loads and stores touch only those
            // lanes.
            const auto mask = (__mmask16) ((1u << count) - 1u);
            __m512 sums[8];
            for (auto& sum : sums)
                sum = _mm512_setzero_ps();
            if (addend != nullptr)
                sums[0] = _mm512_maskz_loadu_ps (mask, addend + start);

            // Taps 16j .. 16j + 15 meet the samples from x - 16j - 15 to x - 16j + 15.
            auto newer = _mm512_loadu_ps (x);
            // The older load becomes the next newer one, so each 16-sample stretch is loaded once
            // per output block.
            for (int j = 0; j < numTaps; j += numLanes)
            {
                const auto older = _mm512_loadu_ps (x - j - numLanes);
                allShifts (sums, newer, older, taps + j, std::make_integer_sequence<int, numLanes> {});
                newer = older;
            }

            // A pairwise tree over the eight sums.
            const auto sum = _mm512_add_ps (_mm512_add_ps (_mm512_add_ps (sums[0], sums[1]), _mm512_add_ps (sums[2], sums[3])),
                                            _mm512_add_ps (_mm512_add_ps (sums[4], sums[5]), _mm512_add_ps (sums[6], sums[7])));
            _mm512_mask_storeu_ps (output + start, mask, sum);
        }
    }
   #endif

    // The four features match those in firAvx512's target attribute.
    bool cpuHasAvx512() noexcept
    {
       #if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512bw")
            && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512vl");
       #else
        return false;
       #endif
    }

    bool cpuHasAvx2() noexcept
    {
       #if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
       #else
        return false;
       #endif
    }
}

// Null when the requested kernel is not built or the CPU lacks it; the portable one is always
// returned.
DirectFormFir::Kernel DirectFormFir::kernelFor (InstructionSet instructionSet) noexcept
{
    switch (instructionSet)
    {
       #if defined(__x86_64__) || defined(__i386__)
        case InstructionSet::avx512: return cpuHasAvx512() ? firAvx512 : nullptr;
        case InstructionSet::avx2: return cpuHasAvx2() ? firAvx2 : nullptr;
       #else
        case InstructionSet::avx512:
        case InstructionSet::avx2: return nullptr;
       #endif
        case InstructionSet::portable: break;
    }
    return firPortable;
}

void DirectFormFir::prepare (int newNumTaps, int newNumSets)
{
    jassert (newNumTaps > 0 && newNumTaps % 16 == 0);

    // Chosen on the first prepare call and shared by every instance afterwards; AVX-512 is tried
    // first, then AVX2.
    static const Kernel best = [] {
        for (auto instructionSet : { InstructionSet::avx512, InstructionSet::avx2 })
            if (auto* fastest = kernelFor (instructionSet))
                return fastest;
        return kernelFor (InstructionSet::portable);
    }();
    kernel = best;
    numTaps = newNumTaps;
    numSets = juce::jlimit (1, maxSets, newNumSets);
    // Every set gets maxChannels slots of numTaps floats, used or not.
    taps.allocate ((size_t) (numSets * maxChannels * numTaps));
    // Every set counts as single-channel until setResponse says otherwise.
    setResponseChannels.fill (1);
}

const float* DirectFormFir::tapsOf (int set, int responseChannel) const noexcept
{
    // Example: set 1, response channel 2 starts (maxChannels + 2) * numTaps floats into the
    // buffer.
    return taps.data() + (size_t) ((set * maxChannels + responseChannel) * numTaps);
}

void DirectFormFir::setResponse (int set, const float* const* responseChannels, int numResponseChannels,
                                 int length) noexcept
{
    // Ignored when numTaps is 0 or set is out of range.
    if (numTaps == 0 || set < 0 || set >= numSets)
        return;

    // Longer responses are cut to numTaps and shorter ones zero-padded; slots past
    // numResponseChannels are zeroed and stay silent. The stored count is at least 1, even for
    // zero channels.
    numResponseChannels = juce::jlimit (0, maxChannels, numResponseChannels);
    length = juce::jlimit (0, numTaps, length);
    setResponseChannels[(size_t) set] = juce::jmax (1, numResponseChannels);

    for (int responseChannel = 0; responseChannel < maxChannels; ++responseChannel)
    {
        // tapsOf is const; the buffer it points into is owned and written by this object.
        auto* destination = const_cast<float*> (tapsOf (set, responseChannel));
        std::fill (destination, destination + numTaps, 0.0f);
        if (responseChannel < numResponseChannels)
            std::copy (responseChannels[responseChannel], responseChannels[responseChannel] + length, destination);
    }
}

void DirectFormFir::process (int channel, const float* input, int numSamples, int set, float* output,
                             const float* addend) const noexcept
{
    if (numTaps == 0 || numSamples <= 0)
        return;

    // A channel past the set's response channels uses the last one: a mono response serves every
    // channel, and with a stereo response channel 3 uses response channel 1.
    const auto responseChannel = juce::jmin (channel, setResponseChannels[(size_t) set] - 1);
    kernel (input, tapsOf (set, responseChannel), numTaps, output, numSamples, addend);
}
