#pragma once
// The number of threads in this process, as the kernel sees them.

#include <filesystem>

inline int count_process_threads()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}
