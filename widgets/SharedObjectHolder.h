#pragma once

#include <memory>
#include <juce_core/juce_core.h>

/** Hands out the live instance of T, or builds a new one when nobody holds it
    any more. The object lives exactly as long as some holder keeps it; the
    spin lock makes creation and hand-out atomic across threads. */
template <typename T>
class SharedObjectHolder
{
public:
    static std::shared_ptr<T> get()
    {
        static juce::SpinLock lock;
        static std::weak_ptr<T> current;

        const juce::SpinLock::ScopedLockType scopedLock (lock);
        if (auto live = current.lock())
            return live;

        auto created = std::make_shared<T>();
        current = created;
        return created;
    }
};
