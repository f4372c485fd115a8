#include "PluginPresets.h"

std::shared_ptr<PluginPresets> PluginPresets::getSharedInstance()
{
    static juce::SpinLock lock;
    static std::weak_ptr<PluginPresets> holder;

    const juce::SpinLock::ScopedLockType scope (lock);

    auto instance = holder.lock();
    if (instance == nullptr)
    {
        instance = std::make_shared<PluginPresets>();
        holder = instance;
    }

    return instance;
}
