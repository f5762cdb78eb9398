#include <atomic>

#include "FolderWalks.h"
#include "TaskPool.h"

namespace {

// -1: not set, the pool's own choice.
std::atomic<int32> chosenThreads { -1 };

}  // namespace

int32 walk_threads()
{
    const int32 chosen = chosenThreads.load();
    if (chosen >= 0)
        return chosen;
    // On one core the workers would only take turns with the walk.
    const int32 cores = TaskPool::DefaultThreadCount();
    return cores > 1 ? cores : 0;
}

void set_walk_threads(int32 threads)
{
    chosenThreads.store(threads < 0 ? -1 : threads);
}
