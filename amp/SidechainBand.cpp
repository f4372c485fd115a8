#include "SidechainBand.h"

#include <juce_dsp/juce_dsp.h>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

SidechainBand::SidechainBand() noexcept
    : fused (canRun (Kernel::avx2))
{
    computeBlockResponse();
}

bool SidechainBand::canRun (Kernel kernel) noexcept
{
    if (kernel == Kernel::portable)
        return true;

   #if defined (__SSE2__) && (defined (__x86_64__) || defined (__i386__))
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
   #else
    return false;
   #endif
}

bool SidechainBand::useKernel (Kernel kernel) noexcept
{
    if (! canRun (kernel))
        return false;

    fused = kernel == Kernel::avx2;
    return true;
}

template <typename Real>
Real SidechainBand::step (const Biquad& hp, const Biquad& lp, std::array<Real, stateSize>& state, Real x) noexcept
{
    // JUCE's transposed direct form II, in its order of operations.
    const auto high = (Real (hp[0]) * x) + state[0];
    state[0] = (Real (hp[1]) * x) - (Real (hp[3]) * high) + state[1];
    state[1] = (Real (hp[2]) * x) - (Real (hp[4]) * high);

    const auto band = (Real (lp[0]) * high) + state[2];
    state[2] = (Real (lp[1]) * high) - (Real (lp[3]) * band) + state[3];
    state[3] = (Real (lp[2]) * high) - (Real (lp[4]) * band);
    return band;
}

void SidechainBand::setCoefficients (const Biquad& newHighPass, const Biquad& newLowPass) noexcept
{
    if (newHighPass == highPass && newLowPass == lowPass)
        return;

    highPass = newHighPass;
    lowPass = newLowPass;
    computeBlockResponse();
}

void SidechainBand::computeBlockResponse() noexcept
{
    // The cascade is linear: a group's response is the sum of its responses to
    // each input sample alone and to each state variable alone.
    auto respond = [this] (int impulseAt, int stateVariable, std::array<float, groupSize>& outputs, State& after)
    {
        std::array<double, stateSize> state {};
        if (stateVariable >= 0)
            state[(size_t) stateVariable] = 1.0;

        for (int i = 0; i < groupSize; ++i)
            outputs[(size_t) i] = (float) step<double> (highPass, lowPass, state, i == impulseAt ? 1.0 : 0.0);

        for (int k = 0; k < stateSize; ++k)
            after[(size_t) k] = (float) state[(size_t) k];
    };

    for (int j = 0; j < groupSize; ++j)
        respond (j, -1, outputFromInput[(size_t) j], stateFromInput[(size_t) j]);

    for (int k = 0; k < stateSize; ++k)
        respond (-1, k, outputFromState[(size_t) k], stateFromState[(size_t) k]);
}

void SidechainBand::reset() noexcept
{
    for (auto& state : states)
        state = {};
}

void SidechainBand::process (int channel, const float* __restrict input, float* __restrict band, int numSamples) noexcept
{
    auto& state = states[(size_t) channel];
    const auto groupsEnd = fused ? processGroupsAvx2 (state, input, band, numSamples)
                                 : processGroupsPortable (state, input, band, numSamples);

    for (int i = groupsEnd; i < numSamples; ++i)
        band[i] = step<float> (highPass, lowPass, state, input[i]);
}

forcedinline int SidechainBand::processGroups (State& state, const float* __restrict input, float* __restrict band,
                                               int numSamples) const noexcept
{
    const auto groupsEnd = numSamples - numSamples % groupSize;

   #if defined (__SSE2__)
    // Four lanes at a time: outputs 0-3, outputs 4-7 and the state after. An
    // output never depends on a later input, so inputs 4-7 skip outputs 0-3.
    // The state's share is added last: it is all that waits on the group before.
    auto s = _mm_loadu_ps (state.data());

    for (int start = 0; start < groupsEnd; start += groupSize)
    {
        const auto x = input + start;
        auto low = _mm_setzero_ps(), high = _mm_setzero_ps(), next = _mm_setzero_ps();

        for (int j = 0; j < groupSize; ++j)
        {
            const auto xj = _mm_set1_ps (x[j]);
            if (j < 4)
                low = _mm_add_ps (low, _mm_mul_ps (_mm_load_ps (outputFromInput[(size_t) j].data()), xj));
            high = _mm_add_ps (high, _mm_mul_ps (_mm_load_ps (outputFromInput[(size_t) j].data() + 4), xj));
            next = _mm_add_ps (next, _mm_mul_ps (_mm_load_ps (stateFromInput[(size_t) j].data()), xj));
        }

        const __m128 sk[] = { _mm_shuffle_ps (s, s, 0x00), _mm_shuffle_ps (s, s, 0x55),
                              _mm_shuffle_ps (s, s, 0xaa), _mm_shuffle_ps (s, s, 0xff) };
        for (int k = 0; k < stateSize; ++k)
        {
            low = _mm_add_ps (low, _mm_mul_ps (_mm_load_ps (outputFromState[(size_t) k].data()), sk[k]));
            high = _mm_add_ps (high, _mm_mul_ps (_mm_load_ps (outputFromState[(size_t) k].data() + 4), sk[k]));
        }
        next = _mm_add_ps (next, _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_load_ps (stateFromState[0].data()), sk[0]),
                                                         _mm_mul_ps (_mm_load_ps (stateFromState[1].data()), sk[1])),
                                              _mm_add_ps (_mm_mul_ps (_mm_load_ps (stateFromState[2].data()), sk[2]),
                                                          _mm_mul_ps (_mm_load_ps (stateFromState[3].data()), sk[3]))));

        _mm_storeu_ps (band + start, low);
        _mm_storeu_ps (band + start + 4, high);
        s = next;
    }

    _mm_storeu_ps (state.data(), s);
   #else
    for (int start = 0; start < groupsEnd; start += groupSize)
    {
        std::array<float, groupSize> out {};
        State next {};

        for (int j = 0; j < groupSize; ++j)
        {
            for (int i = 0; i < groupSize; ++i)
                out[(size_t) i] += outputFromInput[(size_t) j][(size_t) i] * input[start + j];
            for (int k = 0; k < stateSize; ++k)
                next[(size_t) k] += stateFromInput[(size_t) j][(size_t) k] * input[start + j];
        }

        for (int s = 0; s < stateSize; ++s)
        {
            for (int i = 0; i < groupSize; ++i)
                out[(size_t) i] += outputFromState[(size_t) s][(size_t) i] * state[(size_t) s];
            for (int k = 0; k < stateSize; ++k)
                next[(size_t) k] += stateFromState[(size_t) s][(size_t) k] * state[(size_t) s];
        }

        std::copy (out.begin(), out.end(), band + start);
        state = next;
    }
   #endif

    return groupsEnd;
}

int SidechainBand::processGroupsPortable (State& state, const float* input, float* band, int numSamples) const noexcept
{
    return processGroups (state, input, band, numSamples);
}

#if defined (__SSE2__) && (defined (__x86_64__) || defined (__i386__))
__attribute__ ((target ("avx2,fma"))) int SidechainBand::processGroupsAvx2 (State& state, const float* input, float* band,
                                                                           int numSamples) const noexcept
{
    // The same loop; each product and the sum it joins become one fused multiply-add.
    return processGroups (state, input, band, numSamples);
}
#else
int SidechainBand::processGroupsAvx2 (State& state, const float* input, float* band, int numSamples) const noexcept
{
    // Never chosen here (canRun says no): the portable loop.
    return processGroups (state, input, band, numSamples);
}
#endif

void SidechainBand::snapToZero() noexcept
{
    for (auto& state : states)
        for (auto& value : state)
            juce::dsp::util::snapToZero (value);
}
