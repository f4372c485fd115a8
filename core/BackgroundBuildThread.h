#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <semaphore.h>

/** One thread per process that builds, off the audio thread, what audio code
    asks for: costly objects an instance needs only once a feature is used.

    A client owns a Job, registers it (add) and may then ask for it from the
    audio thread (request): that only raises the job's flag and posts a
    semaphore, which neither allocates, locks nor waits. The thread then runs
    the job's build(); the job tells its client when the result is ready
    (typically through an atomic the audio thread reads). remove() takes a job
    back and waits while it is being built. The thread lives as long as a
    client holds the instance. */
class BackgroundBuildThread
{
public:
    class Job
    {
    public:
        virtual ~Job() = default;

        /** Runs on the build thread. */
        virtual void build() = 0;

    private:
        friend class BackgroundBuildThread;
        std::atomic<bool> requested { false };
    };

    /** The process's thread, started on first use. Not for the audio thread. */
    static std::shared_ptr<BackgroundBuildThread> getInstance();

    ~BackgroundBuildThread();

    /** Registers a job so that it can be requested. Not for the audio thread. */
    void add (Job& job);

    /** Unregisters a job, waiting while it is being built; a request not yet
        served is dropped. Not for the audio thread. */
    void remove (Job& job);

    /** Asks for the job to be built. For any thread: no allocation, lock or wait. */
    void request (Job& job) noexcept;

    BackgroundBuildThread();

private:
    void run();

    std::mutex lock;
    std::condition_variable jobFinished;
    std::vector<Job*> jobs;
    Job* building = nullptr;
    bool stopping = false;
    sem_t wakeUp {};
    std::thread thread;
};
