#include "MidiMapManager.h"

#include <mutex>

std::shared_ptr<MidiMapManager> MidiMapManager::getSharedInstance()
{
    static std::mutex mutex;
    static std::weak_ptr<MidiMapManager> current;

    const std::lock_guard<std::mutex> lock (mutex);

    auto instance = current.lock();
    if (instance == nullptr)
    {
        instance = std::make_shared<MidiMapManager>();
        current = instance;
    }
    return instance;
}
