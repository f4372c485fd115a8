#include "BackgroundBuildThread.h"

#include <algorithm>

std::shared_ptr<BackgroundBuildThread> BackgroundBuildThread::getInstance()
{
    static std::mutex instanceLock;
    static std::weak_ptr<BackgroundBuildThread> instance;

    const std::lock_guard<std::mutex> guard (instanceLock);
    auto shared = instance.lock();
    if (shared == nullptr)
    {
        shared = std::make_shared<BackgroundBuildThread>();
        instance = shared;
    }
    return shared;
}

BackgroundBuildThread::BackgroundBuildThread()
{
    sem_init (&wakeUp, 0, 0);
    thread = std::thread ([this] { run(); });
}

BackgroundBuildThread::~BackgroundBuildThread()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    sem_post (&wakeUp);
    thread.join();
    sem_destroy (&wakeUp);
}

void BackgroundBuildThread::add (Job& job)
{
    const std::lock_guard<std::mutex> guard (lock);
    job.requested.store (false);
    if (std::find (jobs.begin(), jobs.end(), &job) == jobs.end())
        jobs.push_back (&job);
}

void BackgroundBuildThread::remove (Job& job)
{
    std::unique_lock<std::mutex> guard (lock);
    jobs.erase (std::remove (jobs.begin(), jobs.end(), &job), jobs.end());
    jobFinished.wait (guard, [&] { return building != &job; });
    job.requested.store (false);
}

void BackgroundBuildThread::request (Job& job) noexcept
{
    if (! job.requested.exchange (true))
        sem_post (&wakeUp);
}

void BackgroundBuildThread::run()
{
    for (;;)
    {
        while (sem_wait (&wakeUp) != 0) {} // interrupted by a signal: wait again

        for (;;)
        {
            std::unique_lock<std::mutex> guard (lock);
            if (stopping)
                return;

            const auto next = std::find_if (jobs.begin(), jobs.end(), [] (Job* job) { return job->requested.exchange (false); });
            if (next == jobs.end())
                break;

            building = *next;
            guard.unlock();
            building->build();
            guard.lock();
            building = nullptr;
            jobFinished.notify_all();
        }
    }
}
