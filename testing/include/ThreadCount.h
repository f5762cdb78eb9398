#pragma once
// The number of threads in this process, as the kernel sees them.

#include <chrono>
#include <filesystem>
#include <thread>

inline int count_process_threads()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
        std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The count to compare with later: taken after one thread has come and gone,
// since sanitizer runtimes start a helper thread with the first one.
inline int thread_baseline()
{
    std::thread([] {}).join();
    // Wait for the joined one to be reaped: the count holds for 50 ms.
    int count = count_process_threads();
    for (int same = 0, i = 0; same < 5 && i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        int now = count_process_threads();
        same = now == count ? same + 1 : 0;
        count = now;
    }
    return count;
}

// A joined thread can stay listed for a moment while the kernel reaps it:
// the count once it has settled at `expected`, or after a second.
inline int settled_thread_count(int expected)
{
    int count = count_process_threads();
    for (int i = 0; i < 100 && count != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = count_process_threads();
    }
    return count;
}
