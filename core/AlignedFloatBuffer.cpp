#include "AlignedFloatBuffer.h"

#include <fftw3.h>

#include <cstring>
#include <new>
#include <utility>

AlignedFloatBuffer::~AlignedFloatBuffer() { release(); }

AlignedFloatBuffer::AlignedFloatBuffer (AlignedFloatBuffer&& other) noexcept
    : storage (std::exchange (other.storage, nullptr)), numFloats (std::exchange (other.numFloats, 0))
{
}

AlignedFloatBuffer& AlignedFloatBuffer::operator= (AlignedFloatBuffer&& other) noexcept
{
    if (this != &other)
    {
        release();
        storage = std::exchange (other.storage, nullptr);
        numFloats = std::exchange (other.numFloats, 0);
    }
    return *this;
}

void AlignedFloatBuffer::allocate (size_t newNumFloats)
{
    release();

    if (newNumFloats == 0)
        return;

    // fftwf_malloc aligns for every vector unit FFTW may use; 64 bytes is asked
    // of it by rounding every array length (alignedLength) to 16 floats.
    storage = static_cast<float*> (fftwf_malloc (newNumFloats * sizeof (float)));
    if (storage == nullptr)
        throw std::bad_alloc();

    numFloats = newNumFloats;
    clear();
}

void AlignedFloatBuffer::clear() noexcept
{
    if (storage != nullptr)
        std::memset (storage, 0, numFloats * sizeof (float));
}

void AlignedFloatBuffer::release() noexcept
{
    if (storage != nullptr)
        fftwf_free (storage);

    storage = nullptr;
    numFloats = 0;
}
