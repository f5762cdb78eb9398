#include "TaskPool.h"

#include <sched.h>

#include <algorithm>
#include <stdexcept>

int32 TaskPool::DefaultThreadCount()
{
    // The affinity mask, not the machine's core count: under taskset the pool
    // shrinks to the cores the process may use.
    int32 cores = 0;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        cores = CPU_COUNT(&set);
    if (cores <= 0)
        cores = static_cast<int32>(std::thread::hardware_concurrency());
    return std::clamp<int32>(cores, 1, kMaxThreads);
}

TaskPool::TaskPool(int32 threads)
{
    const int32 count = std::clamp<int32>(threads, 1, kMaxThreads);
    fWorkers.reserve(static_cast<size_t>(count));
    try {
        for (int32 i = 0; i < count; i++)
            fWorkers.emplace_back([this] { Work(); });
    } catch (...) {
        Join();
        throw;
    }
}

TaskPool::~TaskPool()
{
    Join();
}

void TaskPool::Run(std::function<void()> task)
{
    {
        std::lock_guard lock(fMutex);
        if (fJoining)
            throw std::logic_error("TaskPool::Run after Join");
        fQueue.push_back(std::move(task));
    }
    fQueued.notify_one();
}

void TaskPool::Join()
{
    {
        std::lock_guard lock(fMutex);
        fJoining = true;
    }
    fQueued.notify_all();
    for (std::thread& worker : fWorkers) {
        if (worker.joinable())
            worker.join();
    }
}

void TaskPool::Work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(fMutex);
            fQueued.wait(lock, [this] { return fJoining || !fQueue.empty(); });
            if (fQueue.empty())
                return;  // joining, and nothing left to run
            task = std::move(fQueue.front());
            fQueue.pop_front();
        }
        // noexcept: a task that throws has broken its contract; end here
        // rather than lose the failure.
        [&task]() noexcept { task(); }();
    }
}
