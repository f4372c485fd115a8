#include "NewsWorkerRegistry.h"

NewsWorkerRegistry& NewsWorkerRegistry::getInstance()
{
    static NewsWorkerRegistry registry;
    return registry;
}

void NewsWorkerRegistry::start (std::function<void()> work)
{
    std::lock_guard<std::mutex> lock (mutex);
    joinFinishedWorkers();

    auto& worker = workers.emplace_back();
    ++running;

    worker.thread = std::thread ([this, &worker, work = std::move (work)]
    {
        work();

        std::lock_guard<std::mutex> finishLock (mutex);
        worker.finished = true;
        --running;
        idle.notify_all();
    });
}

void NewsWorkerRegistry::joinFinishedWorkers()
{
    for (auto it = workers.begin(); it != workers.end();)
    {
        if (it->finished)
        {
            it->thread.join();
            it = workers.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

bool NewsWorkerRegistry::waitUntilIdle (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (mutex);
    return idle.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return running == 0; });
}

int NewsWorkerRegistry::getNumRunning() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return running;
}

NewsWorkerRegistry::~NewsWorkerRegistry()
{
    waitUntilIdle (shutdownWaitMs);

    std::lock_guard<std::mutex> lock (mutex);
    for (auto& worker : workers)
    {
        // A finished worker is only leaving its lambda: joining is immediate. One
        // still running after the bound is left alone rather than hang the host.
        if (worker.finished)
            worker.thread.join();
        else
            worker.thread.detach();
    }
}
