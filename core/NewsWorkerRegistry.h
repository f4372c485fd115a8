#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

/** Runs the news workers and keeps track of them for the whole module.

    A processor never waits for its worker, but the module must not be unloaded
    while a worker still runs its code: when the module's statics are destroyed
    (the host unloads the plug-in, or the program ends) this waits for the workers,
    at most shutdownWaitMs. Every request has its own overall time-out, so the
    wait always ends well inside that bound. */
class NewsWorkerRegistry
{
public:
    static NewsWorkerRegistry& getInstance();

    void start (std::function<void()> work);

    /** Waits until no worker runs, at most the given time; true when none runs. */
    bool waitUntilIdle (int timeoutMs);

    int getNumRunning() const;

    ~NewsWorkerRegistry();

    static constexpr int shutdownWaitMs = 8000;

private:
    struct Worker
    {
        std::thread thread;
        bool finished = false;
    };

    NewsWorkerRegistry() = default;
    void joinFinishedWorkers();

    mutable std::mutex mutex;
    std::condition_variable idle;
    std::list<Worker> workers;
    int running = 0;
};
