#pragma once
// The number of threads in this process, as the kernel sees them.

#include <filesystem>
#include <thread>

inline int count_process_threads()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The count to compare with later: taken after one thread has come and gone,
// since sanitizer runtimes start a helper thread with the first one.
inline int thread_baseline()
{
    std::thread([] { }).join();
    return count_process_threads();
}
