#pragma once
// A few worker threads for the file system work of one conversion: made when
// the conversion starts and joined when it ends, so no thread outlives it.
// The tasks are run in the order they were handed in, by whichever worker is
// free; OrderedTasks gives their results back in that order.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <SupportDefs.h>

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
    // Workers waiting for a task, and wake-ups sent to them not yet received.
    int32 fIdle = 0;
    int32 fWaking = 0;
    bool fJoining = false;
    std::vector<std::thread> fWorkers;
};
