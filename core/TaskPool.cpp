#include "TaskPool.h"

#include <sched.h>

#include <algorithm>
#include <stdexcept>

namespace {

// The affinity mask, not the machine's core count: under taskset the pool
// shrinks to the cores the process may use.
int32 UsableCores()
{
    int32 cores = 0;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        cores = CPU_COUNT(&set);
    if (cores <= 0)
        cores = static_cast<int32>(std::thread::hardware_concurrency());
    return std::max<int32>(cores, 1);
}

}  // namespace

int32 TaskPool::DefaultThreadCount()
{
    return std::clamp<int32>(UsableCores(), 1, kMaxThreads);
}

TaskPool::TaskPool(int32 threads)
{
    const int32 count = std::clamp<int32>(threads, 1, kMaxThreads);
    // Polling workers would take the cores the thread handing out work needs.
    fSpins = UsableCores() > count + 1;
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
    bool wake = false;
    {
        std::lock_guard lock(fMutex);
        if (fJoining)
            throw std::logic_error("TaskPool::Run after Join");
        fQueue.push_back(std::move(task));
        fQueueLength.store(fQueue.size(), std::memory_order_release);
        // While a woken worker is on its way, it wakes the next one when it
        // takes its task and sees more: a run of tasks handed in costs the
        // caller one wake-up, the workers wake each other. A polling worker
        // takes it without one.
        wake = fIdle > 0 && fWaking == 0 && fPolling == 0;
        if (wake)
            fWaking++;
    }
    if (wake)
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
        int32 wakes = 0;
        {
            std::unique_lock lock(fMutex);
            if (fSpins && fQueue.empty() && !fJoining) {
                fPolling++;
                lock.unlock();
                spin_until([this] { return fQueueLength.load(std::memory_order_acquire) > 0; },
                    kSpinMicroseconds);
                lock.lock();
                // Counted out only now, under the lock, after which the queue
                // is looked at again: no task handed in meanwhile is missed.
                fPolling--;
            }
            while (fQueue.empty() && !fJoining) {
                fIdle++;
                fQueued.wait(lock);
                fIdle--;
                // Whether woken for a task or not, one wake-up in flight the less:
                // counting too few costs a wake-up, too many would leave a task waiting.
                if (fWaking > 0)
                    fWaking--;
            }
            if (fQueue.empty())
                return;  // joining, and nothing left to run
            task = std::move(fQueue.front());
            fQueue.pop_front();
            fQueueLength.store(fQueue.size(), std::memory_order_release);
            // Two more for the tasks no wake-up is on its way to yet: a run of
            // tasks reaches the idle workers in a few rounds of wake-ups.
            const size_t uncovered = fQueue.size() - std::min(fQueue.size(), size_t(fWaking));
            const int32 idle = fIdle - fWaking;
            wakes
                = static_cast<int32>(std::min<size_t>({ 2, uncovered, size_t(std::max(idle, 0)) }));
            fWaking += wakes;
        }
        for (int32 i = 0; i < wakes; i++)
            fQueued.notify_one();
        // noexcept: a task that throws has broken its contract; end here
        // rather than lose the failure.
        [&task]() noexcept { task(); }();
    }
}
