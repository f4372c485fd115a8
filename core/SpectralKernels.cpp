#include "SpectralKernels.h"

// Each kernel body is written once and compiled for several instruction sets:
// the bodies are inlined into entry points that carry the target.
#define KESTROVAN_INLINE inline __attribute__ ((always_inline))

namespace
{
    KESTROVAN_INLINE void multiplyAccumulateBody (float* __restrict accRe, float* __restrict accIm,
                                                  const float* __restrict xRe, const float* __restrict xIm,
                                                  const float* __restrict hRe, const float* __restrict hIm,
                                                  int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            accRe[i] += xRe[i] * hRe[i] - xIm[i] * hIm[i];
            accIm[i] += xRe[i] * hIm[i] + xIm[i] * hRe[i];
        }
    }

    KESTROVAN_INLINE void multiplyAddInterleavedBody (float* __restrict out, const float* __restrict accRe,
                                                      const float* __restrict accIm, const float* __restrict xRe,
                                                      const float* __restrict xIm, const float* __restrict hRe,
                                                      const float* __restrict hIm, int numBins) noexcept
    {
        if (accRe == nullptr)
        {
            for (int i = 0; i < numBins; ++i)
            {
                out[2 * i] = xRe[i] * hRe[i] - xIm[i] * hIm[i];
                out[2 * i + 1] = xRe[i] * hIm[i] + xIm[i] * hRe[i];
            }
            return;
        }

        for (int i = 0; i < numBins; ++i)
        {
            out[2 * i] = accRe[i] + (xRe[i] * hRe[i] - xIm[i] * hIm[i]);
            out[2 * i + 1] = accIm[i] + (xRe[i] * hIm[i] + xIm[i] * hRe[i]);
        }
    }

    KESTROVAN_INLINE void deinterleaveBody (const float* __restrict interleaved, float* __restrict re,
                                            float* __restrict im, int numBins) noexcept
    {
        for (int i = 0; i < numBins; ++i)
        {
            re[i] = interleaved[2 * i];
            im[i] = interleaved[2 * i + 1];
        }
    }

    #define KESTROVAN_KERNEL_SET(suffix, target)                                                                  \
        target void multiplyAccumulate##suffix (float* accRe, float* accIm, const float* xRe, const float* xIm,  \
                                                const float* hRe, const float* hIm, int n) noexcept               \
        {                                                                                                         \
            multiplyAccumulateBody (accRe, accIm, xRe, xIm, hRe, hIm, n);                                         \
        }                                                                                                         \
        target void multiplyAddInterleaved##suffix (float* out, const float* accRe, const float* accIm,          \
                                                    const float* xRe, const float* xIm, const float* hRe,         \
                                                    const float* hIm, int numBins) noexcept                       \
        {                                                                                                         \
            multiplyAddInterleavedBody (out, accRe, accIm, xRe, xIm, hRe, hIm, numBins);                          \
        }                                                                                                         \
        target void deinterleave##suffix (const float* interleaved, float* re, float* im, int numBins) noexcept \
        {                                                                                                         \
            deinterleaveBody (interleaved, re, im, numBins);                                                      \
        }

    KESTROVAN_KERNEL_SET (Portable, )

   #if defined(__x86_64__) || defined(__i386__)
    KESTROVAN_KERNEL_SET (Avx2, __attribute__ ((target ("avx2,fma"))))
    KESTROVAN_KERNEL_SET (Avx512, __attribute__ ((target ("avx512f,avx512dq,avx512bw,avx512vl,fma"))))
   #endif

    const SpectralKernels portableKernels { multiplyAccumulatePortable, multiplyAddInterleavedPortable,
                                            deinterleavePortable };

    const SpectralKernels& chooseKernels() noexcept
    {
       #if defined(__x86_64__) || defined(__i386__)
        static const SpectralKernels avx512 { multiplyAccumulateAvx512, multiplyAddInterleavedAvx512,
                                              deinterleaveAvx512 };
        static const SpectralKernels avx2 { multiplyAccumulateAvx2, multiplyAddInterleavedAvx2, deinterleaveAvx2 };

        __builtin_cpu_init();
        if (__builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512bw")
            && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512vl"))
            return avx512;

        if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
            return avx2;
       #endif

        return portableKernels;
    }
}

const SpectralKernels& SpectralKernels::best() noexcept
{
    static const SpectralKernels& chosen = chooseKernels();
    return chosen;
}

const SpectralKernels& SpectralKernels::portable() noexcept { return portableKernels; }
