#pragma once

#include <cstddef>

/** The discrete Fourier transform of a real signal of one power-of-two size,
    on FFTW, made for the audio thread.

    FFTW allocates a temporary buffer on every transform that is planned in
    place or on unaligned arrays. These transforms are out of place on arrays
    from AlignedFloatBuffer, planned once per size and process with FFTW's
    deterministic estimate (no timing runs), so a transform never allocates,
    locks or waits, and every instance of one size computes bit for bit the
    same result. Planning (prepare) allocates and takes the planner's lock. */
class RealFft
{
public:
    RealFft() = default;

    /** Plans the transforms of this size (a power of two, 2 or more). Not for the audio thread. */
    void prepare (int size);

    int getSize() const noexcept { return size; }

    /** size reals -> size / 2 + 1 complex values (real, imaginary interleaved).
        The input is left unchanged. */
    void forward (const float* time, float* spectrum) const noexcept;

    /** size / 2 + 1 complex values -> size reals, scaled by size (FFTW's
        unnormalised inverse). The spectrum is overwritten. */
    void inverse (float* spectrum, float* time) const noexcept;

private:
    int size = 0;
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
};
