#pragma once

#include "PreampNetworkState.h"
#include "TptHighPass.h"

#include <array>

/** The preamp network over a run of samples, in the fastest form this CPU
    runs: an AVX-512 kernel, an AVX2/FMA kernel or portable code, chosen at run
    time, so the program itself runs on any x86-64 (and builds elsewhere with
    the portable code alone).

    One step of the LSTM layer reads the fed-back state (h, c) and computes
        z = inputKernel^T [x, g] + recurrentKernel^T h + bias
        i = sigmoid (z_i), f = sigmoid (z_f), k = tanh (z_c), o = sigmoid (z_o)
        c' = f c + i k,  h' = o tanh (c')
    then feeds (h', c') back, directly or through the sample-rate-correction
    history (PreampNetworkState), and the output is
        y = denseKernel . h_fed + denseBias.

    Every kernel evaluates the activations from the same exponential: 2^t as
    2^round(t) times a degree-5 polynomial of the fraction (relative error
    2.2e-7, the rounding level of single precision),
        sigmoid (z) = 1 / (1 + 2^(-z log2 e)),  tanh (z) = 2 sigmoid (2z) - 1,
    so the kernels differ from each other only by rounding (the AVX-512
    kernel on one channel adds the gate sums in another order and takes the
    activations' quotients over common denominators), and all of them agree
    with a double-precision forward pass to well within 1e-5.
*/
class PreampNetworkKernel
{
public:
    static constexpr int numUnits = PreampModelWeights::numUnits;
    static constexpr int numColumns = PreampModelWeights::numGateColumns;

    /** The weights as the kernels read them: the model's, with every gate
        column scaled by the factor its activation applies first (-log2 e for
        the sigmoid gates, -2 log2 e for the candidate's tanh), so that a gate
        sum comes out as the exponent its activation needs. */
    struct Weights
    {
        alignas (64) std::array<float, PreampModelWeights::numInputs * numColumns> inputKernel {};
        alignas (64) std::array<float, numUnits * numColumns> recurrentKernel {};
        alignas (64) std::array<float, numColumns> bias {};
        alignas (64) std::array<float, numUnits> denseKernel {};
        float denseBias = 0.0f;

        /** Copies and scales a model's weights (no allocation). */
        void set (const PreampModelWeights& model) noexcept;
    };

    /** Runs the network over numSamples pairs (samples[i], gains[i]) and
        writes the dense layer's outputs y[i]; or, given a high-pass, the
        filtered sums highPass (samples[i] + y[i]): run inside the network's
        loop, the filter's own chain of dependent steps hides in the network's.
        `outputs` may be `samples`. No allocation. */
    using Function = void (*) (const Weights& weights, PreampNetworkState& state, const float* samples,
                               const float* gains, float* outputs, int numSamples, TptHighPass* highPass) noexcept;

    /** Two networks with the same weights (the two channels of a model bank)
        over the same number of samples, each with its own state, samples,
        gains, outputs and high-pass (as Function, for each). */
    using PairFunction = void (*) (const Weights& weights, PreampNetworkState* const states[2], const float* const samples[2],
                                   const float* const gains[2], float* const outputs[2], int numSamples,
                                   TptHighPass* const highPasses[2]) noexcept;

    /** The pair kernel that goes with a kernel, or nullptr when that kernel
        has none (the two networks then run one after the other). Only the
        AVX-512 kernel has registers enough to run two networks at once. */
    static PairFunction pairKernelFor (Function kernel) noexcept;

    /** What a kernel writes for sample x and network output y. */
    static float output (float x, float y, TptHighPass* highPass) noexcept
    {
        return highPass != nullptr ? highPass->processSample (x + y) : y;
    }

    /** Plain C++ for any CPU (vectorised by the compiler where it can). */
    static Function portable() noexcept;

    /** Eight lanes with FMA, or nullptr when the CPU lacks AVX2 and FMA. */
    static Function avx2Fma() noexcept;

    /** Sixteen lanes, or nullptr when the CPU (or the system) lacks AVX-512. */
    static Function avx512() noexcept;

    /** The fastest kernel this CPU runs. */
    static Function best() noexcept;

    /** "AVX-512", "AVX2/FMA" or "portable": the name of a kernel, for reports. */
    static const char* getName (Function kernel) noexcept;

    /** Polynomial for 2^f on [-0.5, 0.5] (coefficients of f^0 .. f^5), shared
        by every kernel. */
    static constexpr float exp2Coefficients[6] = { 1.000000071f, 6.931469492e-1f, 2.402212175e-1f,
                                                   5.550742616e-2f, 9.675459746e-3f, 1.326697039e-3f };

    static constexpr float log2e = 1.44269504088896341f;
    static constexpr float sigmoidScale = -log2e;
    static constexpr float tanhScale = -2.0f * log2e;

    /** The scale of gate column k (the candidate's columns are the third quarter). */
    static constexpr float columnScale (int column) noexcept
    {
        return column >= 2 * numUnits && column < 3 * numUnits ? tanhScale : sigmoidScale;
    }

    /** True when every gain of the run is the same, so the gain's part of the
        gate sums can be worked out once for the run. */
    static bool isConstant (const float* gains, int numSamples) noexcept;

private:
    static Function avx2FmaKernel() noexcept;
    static Function avx512Kernel() noexcept;
    static PairFunction avx512PairKernel() noexcept;
};
