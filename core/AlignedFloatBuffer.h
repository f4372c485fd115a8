#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** Floats on storage aligned for the widest vector instructions (64 bytes),
    from the allocator FFTW expects, so that any array handed to RealFft keeps
    the alignment its plans were made for. Allocating happens only in
    allocate(); everything else is free of allocation. */
class AlignedFloatBuffer
{
public:
    AlignedFloatBuffer() = default;
    ~AlignedFloatBuffer();

    AlignedFloatBuffer (AlignedFloatBuffer&& other) noexcept;
    AlignedFloatBuffer& operator= (AlignedFloatBuffer&& other) noexcept;

    /** Replaces the storage with numFloats zeros (nothing when numFloats is 0). */
    void allocate (size_t numFloats);

    void clear() noexcept;

    float* data() noexcept { return storage; }
    const float* data() const noexcept { return storage; }
    size_t size() const noexcept { return numFloats; }

    /** numFloats rounded up so that arrays laid end to end stay aligned. */
    static constexpr size_t alignedLength (size_t numFloats) noexcept { return (numFloats + 15) / 16 * 16; }

private:
    void release() noexcept;

    float* storage = nullptr;
    size_t numFloats = 0;

    JUCE_DECLARE_NON_COPYABLE (AlignedFloatBuffer)
};
