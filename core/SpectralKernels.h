#pragma once

/** The arithmetic of frequency-domain convolution on spectra kept as separate
    real and imaginary arrays, in the fastest form this CPU runs (AVX-512,
    AVX2 with FMA, or portable code, chosen once at run time so that the
    program runs on any x86-64). No function allocates. */
class SpectralKernels
{
public:
    /** acc += x * h, elementwise complex, over n values (n a multiple of 16;
        the arrays hold at least n floats each and do not overlap). */
    using MultiplyAccumulate = void (*) (float* accRe, float* accIm, const float* xRe, const float* xIm,
                                         const float* hRe, const float* hIm, int n) noexcept;

    /** out = acc + x * h, written as interleaved complex values (real,
        imaginary) for numBins bins; acc may be null for 0. */
    using MultiplyAddInterleaved = void (*) (float* out, const float* accRe, const float* accIm, const float* xRe,
                                             const float* xIm, const float* hRe, const float* hIm,
                                             int numBins) noexcept;

    /** Splits numBins interleaved complex values into real and imaginary arrays. */
    using Deinterleave = void (*) (const float* interleaved, float* re, float* im, int numBins) noexcept;

    MultiplyAccumulate multiplyAccumulate;
    MultiplyAddInterleaved multiplyAddInterleaved;
    Deinterleave deinterleave;

    /** The fastest set for this CPU. */
    static const SpectralKernels& best() noexcept;

    /** Portable code, for any CPU. */
    static const SpectralKernels& portable() noexcept;
};
