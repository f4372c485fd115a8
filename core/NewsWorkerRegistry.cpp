#include "NewsWorkerRegistry.h"

#include "WebsiteNews.h"

#include <system_error>

NewsWorkerRegistry& NewsWorkerRegistry::getInstance()
{
    static NewsWorkerRegistry registry (shutdownWaitMs);
    return registry;
}

NewsWorkerRegistry::NewsWorkerRegistry (int waitOnDestruction) : waitOnDestructionMs (waitOnDestruction)
{
    WebsiteNews::prepareForWorkers();
}

void NewsWorkerRegistry::start (std::function<void()> work)
{
    std::lock_guard<std::mutex> lock (shared->mutex);
    joinFinishedWorkers();

    auto finished = std::make_shared<bool> (false);

    try
    {
        // The thread holds its own shares of what it writes, never the registry itself.
        // It cannot finish before it is counted: it takes the lock held here.
        auto thread = std::thread ([state = shared, finished, work = std::move (work)]
        {
            try
            {
                work();
            }
            catch (...)
            {
                // Out of memory in a worker must not end the host: the result is simply missing.
            }

            std::lock_guard<std::mutex> finishLock (state->mutex);
            *finished = true;
            --state->running;
            state->idle.notify_all();
        });

        ++shared->running;
        workers.push_back ({ std::move (thread), std::move (finished) });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the work is dropped, and its waiting side sees no result.
    }
}

void NewsWorkerRegistry::joinFinishedWorkers()
{
    for (auto it = workers.begin(); it != workers.end();)
    {
        if (*it->finished)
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
    std::unique_lock<std::mutex> lock (shared->mutex);
    return shared->idle.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return shared->running == 0; });
}

int NewsWorkerRegistry::getNumRunning() const
{
    std::lock_guard<std::mutex> lock (shared->mutex);
    return shared->running;
}

NewsWorkerRegistry::~NewsWorkerRegistry()
{
    waitUntilIdle (waitOnDestructionMs);

    std::lock_guard<std::mutex> lock (shared->mutex);
    for (auto& worker : workers)
    {
        // A finished worker is only leaving its lambda: joining is immediate. One
        // still running after the bound is left alone rather than hang the host.
        if (*worker.finished)
            worker.thread.join();
        else
            worker.thread.detach();
    }
}
