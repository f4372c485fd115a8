#pragma once

#include <juce_core/juce_core.h>

#if JUCE_MAC || JUCE_IOS
 #include <dispatch/dispatch.h>
#elif ! JUCE_WINDOWS
 #include <semaphore.h>
#endif

/** Wakes a waiting thread from the audio thread: signal() neither locks,
    waits nor allocates (a counting semaphore of the operating system; a
    condition variable's notify would need its mutex). Signals do not get
    lost: one given before the wait ends the next wait at once. */
class WakeUpSignal
{
public:
    WakeUpSignal();
    ~WakeUpSignal();

    /** Safe on the audio thread. */
    void signal() noexcept;

    /** Returns after a signal or when the time is up. */
    void wait (int timeoutMilliseconds) noexcept;

private:
   #if JUCE_MAC || JUCE_IOS
    dispatch_semaphore_t semaphore;
   #elif JUCE_WINDOWS
    void* semaphore;
   #else
    sem_t semaphore;
   #endif

    JUCE_DECLARE_NON_COPYABLE (WakeUpSignal)
};
