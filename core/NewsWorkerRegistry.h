#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

/** Runs the news workers and keeps track of them for the whole module.

    A processor never waits for its worker, but the module must not be unloaded
    while a worker still runs its code: when the module's statics are destroyed
    (the host unloads the plug-in, or the program ends) this waits for the workers,
    at most shutdownWaitMs. Every request ends by its own deadline, well inside
    that bound.

    The registry is made after everything a worker uses (see
    WebsiteNews::prepareForWorkers), so it is destroyed, and waits, before any of
    that is. What a worker writes when it ends (its finished flag, the count of
    running workers) is owned jointly by the worker and the registry: a worker
    left running after the bound never touches memory that has gone. */
class NewsWorkerRegistry
{
public:
    /** The module's registry. */
    static NewsWorkerRegistry& getInstance();

    /** A registry whose destruction waits at most waitOnDestructionMs for its
        workers (the module's waits shutdownWaitMs). */
    explicit NewsWorkerRegistry (int waitOnDestructionMs);

    void start (std::function<void()> work);

    /** Waits until no worker runs, at most the given time; true when none runs. */
    bool waitUntilIdle (int timeoutMs);

    int getNumRunning() const;

    ~NewsWorkerRegistry();

    NewsWorkerRegistry (const NewsWorkerRegistry&) = delete;
    NewsWorkerRegistry& operator= (const NewsWorkerRegistry&) = delete;

    static constexpr int shutdownWaitMs = 8000;

private:
    /** Shared by the registry and every worker thread; guarded by its mutex. */
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable idle;
        int running = 0;
    };

    struct Worker
    {
        std::thread thread;
        std::shared_ptr<bool> finished; // guarded by Shared::mutex
    };

    void joinFinishedWorkers();

    const int waitOnDestructionMs;

    const std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::list<Worker> workers; // guarded by Shared::mutex
};
