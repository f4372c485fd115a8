#include "RealFft.h"

#include "AlignedFloatBuffer.h"

#include <fftw3.h>

#include <map>
#include <mutex>

namespace
{
    struct Plans
    {
        fftwf_plan forward = nullptr;
        fftwf_plan inverse = nullptr;
    };

    /** One pair of plans per size for the whole process. Plans stay until the
        process ends: every convolution of a size shares them, and executing a
        plan on new arrays is thread-safe in FFTW. */
    Plans plansForSize (int size)
    {
        static std::mutex lock;
        static std::map<int, Plans> plans;

        const std::lock_guard<std::mutex> guard (lock);

        // The planner is shared with every other FFTW user in the process
        // (JUCE's own FFT among them), which plans under locks of its own.
        static const bool plannerMadeThreadSafe = [] { fftwf_make_planner_thread_safe(); return true; }();
        juce::ignoreUnused (plannerMadeThreadSafe);

        auto& entry = plans[size];
        if (entry.forward == nullptr)
        {
            AlignedFloatBuffer time, spectrum;
            time.allocate (AlignedFloatBuffer::alignedLength ((size_t) size));
            spectrum.allocate (AlignedFloatBuffer::alignedLength ((size_t) size + 2));

            auto* complex = reinterpret_cast<fftwf_complex*> (spectrum.data());
            entry.forward = fftwf_plan_dft_r2c_1d (size, time.data(), complex, FFTW_ESTIMATE);
            entry.inverse = fftwf_plan_dft_c2r_1d (size, complex, time.data(), FFTW_ESTIMATE);
        }
        return entry;
    }
}

void RealFft::prepare (int newSize)
{
    jassert (newSize >= 2 && juce::isPowerOfTwo (newSize));

    const auto plans = plansForSize (newSize);
    size = newSize;
    forwardPlan = plans.forward;
    inversePlan = plans.inverse;
}

void RealFft::forward (const float* time, float* spectrum) const noexcept
{
    fftwf_execute_dft_r2c (static_cast<fftwf_plan> (forwardPlan), const_cast<float*> (time),
                           reinterpret_cast<fftwf_complex*> (spectrum));
}

void RealFft::inverse (float* spectrum, float* time) const noexcept
{
    fftwf_execute_dft_c2r (static_cast<fftwf_plan> (inversePlan), reinterpret_cast<fftwf_complex*> (spectrum), time);
}
