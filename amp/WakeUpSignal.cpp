#include "WakeUpSignal.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <ctime>
#endif

#if JUCE_MAC || JUCE_IOS

WakeUpSignal::WakeUpSignal() : semaphore (dispatch_semaphore_create (0)) {}
WakeUpSignal::~WakeUpSignal() { dispatch_release (semaphore); }
void WakeUpSignal::signal() noexcept { dispatch_semaphore_signal (semaphore); }

void WakeUpSignal::wait (int timeoutMilliseconds) noexcept
{
    dispatch_semaphore_wait (semaphore, dispatch_time (DISPATCH_TIME_NOW, (int64_t) timeoutMilliseconds * 1000000));
}

#elif JUCE_WINDOWS

WakeUpSignal::WakeUpSignal() : semaphore (CreateSemaphoreW (nullptr, 0, 0x7fffffff, nullptr)) {}
WakeUpSignal::~WakeUpSignal() { CloseHandle ((HANDLE) semaphore); }
void WakeUpSignal::signal() noexcept { ReleaseSemaphore ((HANDLE) semaphore, 1, nullptr); }
void WakeUpSignal::wait (int timeoutMilliseconds) noexcept { WaitForSingleObject ((HANDLE) semaphore, (DWORD) timeoutMilliseconds); }

#else

WakeUpSignal::WakeUpSignal() { sem_init (&semaphore, 0, 0); }
WakeUpSignal::~WakeUpSignal() { sem_destroy (&semaphore); }

void WakeUpSignal::signal() noexcept
{
    // sem_post is async-signal-safe: an atomic increment, and a futex wake
    // only when a thread waits.
    sem_post (&semaphore);
}

void WakeUpSignal::wait (int timeoutMilliseconds) noexcept
{
    timespec deadline {};
    clock_gettime (CLOCK_REALTIME, &deadline);
    deadline.tv_sec += timeoutMilliseconds / 1000;
    deadline.tv_nsec += (long) (timeoutMilliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1000000000L;
    }

    while (sem_timedwait (&semaphore, &deadline) != 0 && errno == EINTR) {}
}

#endif
