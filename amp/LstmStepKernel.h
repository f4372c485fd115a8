#pragma once

#include "PreampModelWeights.h"

/** One time step of the preamp's LSTM layer, in the fastest form this CPU
    runs: an AVX2/FMA kernel where the processor has those instructions
    (chosen at run time, so the program still runs on any x86-64), otherwise
    portable code.

    The step reads the state (h, c) and replaces it with the next one:
        z = inputKernel^T [x, g] + recurrentKernel^T h + bias
        i = sigmoid (z_i), f = sigmoid (z_f), k = tanh (z_c), o = sigmoid (z_o)
        c = f c + i k,  h = o tanh (c)
    with the logistic function and tanh exact to single precision: the
    portable code calls std::exp and std::tanh; the vector kernel evaluates
    them through a polynomial exponential (relative error 2.2e-7) and a
    Newton-refined reciprocal, so both agree with each other and with a
    double-precision forward pass to well within 1e-5.
*/
class LstmStepKernel
{
public:
    using Function = void (*) (const PreampModelWeights& weights, float x, float g, float* h, float* c) noexcept;

    /** Portable code, for any CPU. */
    static Function portable() noexcept;

    /** The AVX2/FMA kernel, or nullptr when the CPU lacks those instructions. */
    static Function avx2Fma() noexcept;

    /** The fastest kernel this CPU runs. */
    static Function best() noexcept;

    /** The dense layer: dot (denseKernel, h) + denseBias. */
    using DenseFunction = float (*) (const PreampModelWeights& weights, const float* h) noexcept;

    static DenseFunction portableDense() noexcept;
    static DenseFunction avx2FmaDense() noexcept;
    static DenseFunction bestDense() noexcept;
};
