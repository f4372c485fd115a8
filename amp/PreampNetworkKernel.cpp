/*
 * Chooses among the kernels at run time and prepares weights in the form they read. Each kernel
 * look-up is cached in a function-local static, so the CPU is probed once and later calls only
 * compare pointers. best prefers AVX-512, then AVX2/FMA, then the portable code. Weights::set
 * pre-scales each gate column for its activation.
 */
#include "PreampNetworkKernel.h"

PreampNetworkKernel::Function PreampNetworkKernel::avx2Fma() noexcept
{
    static const Function kernel = avx2FmaKernel();
    return kernel;
}

PreampNetworkKernel::Function PreampNetworkKernel::avx512() noexcept
{
    static const Function kernel = avx512Kernel();
    return kernel;
}

PreampNetworkKernel::Function PreampNetworkKernel::best() noexcept
{
    static const Function chosen = avx512() != nullptr ? avx512()
                                 : avx2Fma() != nullptr ? avx2Fma()
                                                        : portable();
    return chosen;
}

PreampNetworkKernel::PairFunction PreampNetworkKernel::pairKernelFor (Function kernel) noexcept
{
    static const PairFunction avx512Pair = avx512PairKernel();
    // The null check keeps a null kernel from matching a null avx512() and getting the pair.
    return kernel != nullptr && kernel == avx512() ? avx512Pair : nullptr;
}

const char* PreampNetworkKernel::getName (Function kernel) noexcept
{
    if (kernel != nullptr && kernel == avx512())
        return "AVX-512";
    if (kernel != nullptr && kernel == avx2Fma())
        return "AVX2/FMA";
    return "portable";
}

void PreampNetworkKernel::Weights::set (const PreampModelWeights& model) noexcept
{
    for (size_t k = 0; k < bias.size(); ++k)
    {
        // Columns 64 to 95 (the candidate) get tanhScale and all others sigmoidScale; for example,
        // column 70 gets -2 log2 e.
        const auto scale = columnScale (static_cast<int> (k));
        bias[k] = model.bias[k] * scale;
        for (size_t input = 0; input < (size_t) PreampModelWeights::numInputs; ++input)
            inputKernel[input * numColumns + k] = model.inputKernel[input * numColumns + k] * scale;
        for (size_t unit = 0; unit < (size_t) numUnits; ++unit)
            recurrentKernel[unit * numColumns + k] = model.recurrentKernel[unit * numColumns + k] * scale;
    }

    // The dense layer has no activation, so its weights are copied unscaled.
    denseKernel = model.denseKernel;
    denseBias = model.denseBias;
}

bool PreampNetworkKernel::isConstant (const float* gains, int numSamples) noexcept
{
    // The loop starts at 1, so a run of 0 or 1 gains counts as constant.
    for (int i = 1; i < numSamples; ++i)
        if (gains[i] != gains[0])
            return false;
    return true;
}
