#pragma once
// A few worker threads for the file system work of one conversion: made when
// the conversion starts and joined when it ends, so no thread outlives it.
// The tasks are run in the order they were handed in, by whichever worker is
// free; OrderedTasks gives their results back in that order.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <SupportDefs.h>

// Polls `ready` for up to `microseconds`, true as soon as it is; for a
// thread that would otherwise sleep and wait to be woken for work that is
// only moments away.
template <class Ready>
bool spin_until(Ready ready, int microseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    do {
        for (int i = 0; i < 64; i++) {
            if (ready())
                return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#elif defined(__aarch64__)
            asm volatile("yield");
#endif
        }
    } while (std::chrono::steady_clock::now() < end);
    return ready();
}

class TaskPool {
public:
    // The cores this process may run on, at least 1 and at most kMaxThreads.
    static int32 DefaultThreadCount();
    static constexpr int32 kMaxThreads = 8;

    // Starts `threads` workers (clamped to 1 .. kMaxThreads).
    explicit TaskPool(int32 threads = DefaultThreadCount());
    // Join()s.
    ~TaskPool();

    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    int32 CountThreads() const { return static_cast<int32>(fWorkers.size()); }
    // True when the process has cores to spare beside the workers and one
    // more thread: then a thread about to sleep for work may poll a moment
    // first, as the pool's idle workers do, and save the wake-up.
    bool Spins() const { return fSpins; }
    // How long a worker polls for the next task before it sleeps.
    static constexpr int kSpinMicroseconds = 50;

    // Queues a task. It must not throw (OrderedTasks carries failures back to
    // the ordered pass); one that does ends the program. After Join() a task
    // is refused with std::logic_error.
    void Run(std::function<void()> task);

    // Runs every queued task, then ends and joins the workers. Idempotent.
    void Join();

private:
    void Work();

    std::mutex fMutex;
    std::condition_variable fQueued;
    std::deque<std::function<void()>> fQueue;
    // The queue's length, for workers polling it without the lock.
    std::atomic<size_t> fQueueLength { 0 };
    // Workers polling the queue; a task handed in while one does wakes no one.
    int32 fPolling = 0;
    bool fSpins = false;
    // Workers waiting for a task, and wake-ups sent to them not yet received.
    int32 fIdle = 0;
    int32 fWaking = 0;
    bool fJoining = false;
    std::vector<std::thread> fWorkers;
};
