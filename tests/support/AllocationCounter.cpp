#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// Under AddressSanitizer or ThreadSanitizer the runtime owns malloc (and calls
// it before it can run instrumented code): count through its hooks instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define KESTROVAN_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define KESTROVAN_SANITIZER_ALLOCATOR 1
 #endif
#endif

#if KESTROVAN_SANITIZER_ALLOCATOR
// The sanitizer runtime's hook interface (GCC ships the runtime, not its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onAllocation) (const volatile void*, std::size_t),
                                                          void (*onFree) (const volatile void*));
#endif

namespace
{
    // Initial-exec: reading the counter inside malloc must never allocate.
    __attribute__ ((tls_model ("initial-exec"))) thread_local std::size_t allocationCount = 0;

    inline void countAllocation() noexcept { ++allocationCount; }
}

std::size_t AllocationCounter::allocationsOnThisThread() { return allocationCount; }

#if KESTROVAN_SANITIZER_ALLOCATOR

namespace
{
    void onSanitizerAllocation (const volatile void*, std::size_t) { countAllocation(); }
    void onSanitizerFree (const volatile void*) {}
}

void AllocationCounter::install() { __sanitizer_install_malloc_and_free_hooks (onSanitizerAllocation, onSanitizerFree); }

#else

void AllocationCounter::install() {}

// The C library's allocator under its own names; every allocation of the
// process (ours, JUCE's, FFTW's, Rubber Band's, the C++ runtime's) comes here.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
    void* __libc_memalign (std::size_t, std::size_t);
    void* __libc_valloc (std::size_t);
    void* __libc_pvalloc (std::size_t);

    void* malloc (std::size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* memory, std::size_t size)
    {
        countAllocation();
        return __libc_realloc (memory, size);
    }

    void free (void* memory) { __libc_free (memory); }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        countAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        countAllocation();

        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        auto* memory = __libc_memalign (alignment, size);
        if (memory == nullptr)
            return ENOMEM;

        *result = memory;
        return 0;
    }

    void* valloc (std::size_t size)
    {
        countAllocation();
        return __libc_valloc (size);
    }

    void* pvalloc (std::size_t size)
    {
        countAllocation();
        return __libc_pvalloc (size);
    }
}

#endif

// Every form of operator new and delete, so that no pair mixes this allocator
// with another (the sanitizer reports such a mismatch). They count through
// the C library functions above.
namespace
{
    void* allocateOrNull (std::size_t size) noexcept { return std::malloc (size == 0 ? 1 : size); }

    void* allocateAlignedOrNull (std::size_t size, std::align_val_t alignment) noexcept
    {
        auto align = static_cast<std::size_t> (alignment);
        if (align < sizeof (void*))
            align = sizeof (void*);

        const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
        return std::aligned_alloc (align, rounded);
    }

    void* allocate (std::size_t size)
    {
        if (auto* memory = allocateOrNull (size))
            return memory;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (auto* memory = allocateAlignedOrNull (size, alignment))
            return memory;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull (size, alignment);
}

void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free (memory); }
