/*
 * Implements spawned threads on std::thread, with suspension and killing as flags the thread
 * itself looks at. Each thread has a ThreadRecord shared by the registry, the thread's own entry
 * and whoever is acting on it; resume, suspend and kill change its flags under its mutex, refresh
 * the atomic copy and notify. The thread reacts in cooperation_point, which parks it or unwinds it
 * by an exception up to thread_entry. Where the registry mutex and a record's mutex are both held,
 * the registry's is taken first. A finished record stays registered until a wait collects its exit
 * value.
 */
#include "OS.h"
#include "ThreadControl.h"

#include <Errors.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace {

// Thrown at a cooperation point of a killed thread; caught only by its entry.
// Deliberately not a std::exception, so ordinary handlers let it pass.
struct ThreadKilled { };

// The mutex guards the flags and exitValue, and changed is notified after they change. The fields
// from id to data are written by spawn_thread before the thread starts and not changed afterwards,
// so thread_entry reads them without the mutex.
struct ThreadRecord {
    thread_id id = 0;
    std::string name;
    int32 priority = B_NORMAL_PRIORITY;
    thread_func func = nullptr;
    void* data = nullptr;

    std::mutex mutex;
    std::condition_variable changed;
    bool suspended = true;
    bool killed = false;
    bool finished = false;
    // Set by the first waiter, which alone may join; a thread that finishes with it unset detaches
    // itself.
    bool joining = false;
    status_t exitValue = B_OK;
    std::atomic<bool> interrupt { true };  // suspended || killed, readable without the mutex
    std::thread thread;
};

std::mutex sRegistryMutex;
std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>> sRegistry;
std::atomic<thread_id> sNextId { 1 };

// Null in threads that spawn_thread did not make. The raw pointer stays valid because thread_entry
// holds a shared_ptr to the record until it returns.
thread_local ThreadRecord* tSelf = nullptr;
thread_local thread_id tId = 0;
thread_local int tLocksHeld = 0;

// A thread that has not ended yet.
std::shared_ptr<ThreadRecord> find_record(thread_id id)
{
    std::lock_guard lock(sRegistryMutex);
    auto it = sRegistry.find(id);
    if (it == sRegistry.end())
        return nullptr;
    std::lock_guard recordLock(it->second->mutex);
    return it->second->finished ? nullptr : it->second;
}

// The caller holds record.mutex. Resuming a thread that was also killed leaves interrupt true,
// since killed is never cleared.
void update_interrupt(ThreadRecord& record)
{
    record.interrupt.store(record.suspended || record.killed);
}

void thread_entry(std::shared_ptr<ThreadRecord> record)
{
    tSelf = record.get();
    tId = record->id;
    bool run;
    {
        std::unique_lock lock(record->mutex);
        // A thread killed before its first resume leaves this wait too, with run false, and ends
        // with B_INTERRUPTED without calling func.
        record->changed.wait(lock, [&] { return !record->suspended || record->killed; });
        run = !record->killed;
    }
    status_t result = B_INTERRUPTED;
    if (run) {
        try {
            result = record->func(record->data);
        } catch (const ThreadKilled&) {
            result = B_INTERRUPTED;
        }
    }
    // Both mutexes are held while finished is set and joining is read, so wait_for_thread sees
    // either a thread it can still join or one already detached with its exit value in place.
    std::lock_guard registryLock(sRegistryMutex);
    {
        std::lock_guard lock(record->mutex);
        record->finished = true;
        record->exitValue = result;
        // Nobody waits for us yet: leave no joinable thread behind, but keep
        // the exit value for a later wait_for_thread.
        if (!record->joining)
            record->thread.detach();
    }
    record->changed.notify_all();
}

// Parks a suspended thread; throws if it was killed.
void park(ThreadRecord& record)
{
    std::unique_lock lock(record.mutex);
    record.changed.wait(lock, [&] { return !record.suspended || record.killed; });
    if (record.killed)
        throw ThreadKilled {};
}

}  // namespace

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data)
{
    if (func == nullptr)
        return -B_BAD_VALUE;
    auto record = std::make_shared<ThreadRecord>();
    record->id = sNextId.fetch_add(1);
    record->name = name != nullptr ? name : "";
    record->priority = priority;
    record->func = func;
    record->data = data;
    std::lock_guard lock(sRegistryMutex);
    try {
        record->thread = std::thread(thread_entry, record);
    } catch (const std::system_error&) {
        return -B_NO_MEMORY;
    }
    sRegistry.emplace(record->id, record);
    return record->id;
}

status_t resume_thread(thread_id thread)
{
    auto record = find_record(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    {
        std::lock_guard lock(record->mutex);
        if (!record->suspended)
            return B_BAD_VALUE;
        record->suspended = false;
        update_interrupt(*record);
    }
    record->changed.notify_all();
    return B_OK;
}

status_t suspend_thread(thread_id thread)
{
    auto record = find_record(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    {
        std::lock_guard lock(record->mutex);
        record->suspended = true;
        update_interrupt(*record);
    }
    record->changed.notify_all();
    if (record.get() == tSelf)
        gf::cooperation_point();
    return B_OK;
}

status_t wait_for_thread(thread_id thread, status_t* exitValue)
{
    std::shared_ptr<ThreadRecord> record;
    bool joiner = false;
    {
        std::lock_guard lock(sRegistryMutex);
        auto it = sRegistry.find(thread);
        if (it == sRegistry.end())
            return B_BAD_THREAD_ID;
        record = it->second;
        if (record.get() == tSelf)
            return B_BAD_VALUE;
        std::lock_guard recordLock(record->mutex);
        if (record->finished && !record->joining) {
            // Ended and detached already: hand over what it left.
            if (exitValue != nullptr)
                *exitValue = record->exitValue;
            sRegistry.erase(it);
            return B_OK;
        }
        if (!record->joining) {
            record->joining = true;
            joiner = true;
        }
    }
    // The registry mutex is free by now: the ending thread needs it in thread_entry, so joining
    // with it held would deadlock.
    if (joiner) {
        record->thread.join();
        std::lock_guard lock(sRegistryMutex);
        sRegistry.erase(thread);
    } else {
        std::unique_lock lock(record->mutex);
        record->changed.wait(lock, [&] { return record->finished; });
    }
    if (exitValue != nullptr)
        *exitValue = record->exitValue;
    return B_OK;
}

status_t kill_thread(thread_id thread)
{
    auto record = find_record(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    {
        std::lock_guard lock(record->mutex);
        record->killed = true;
        update_interrupt(*record);
    }
    record->changed.notify_all();
    if (record.get() == tSelf) {
        gf::cooperation_point();
        return B_OK;  // holds a looper lock: it ends at its next cooperation point
    }
    status_t ignored;
    status_t status = wait_for_thread(thread, &ignored);
    return status == B_BAD_THREAD_ID ? B_OK : status;  // another waiter took it
}

status_t snooze(bigtime_t microseconds)
{
    // A fixed end time, so time spent parked counts towards the sleep: a 300 ms snooze suspended
    // from 100 to 200 ms still ends at 300 ms.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    if (tSelf == nullptr || tLocksHeld > 0) {
        std::this_thread::sleep_until(deadline);
        return B_OK;
    }
    ThreadRecord& record = *tSelf;
    for (;;) {
        gf::cooperation_point();
        std::unique_lock lock(record.mutex);
        if (record.changed.wait_until(
                lock, deadline, [&] { return record.suspended || record.killed; })) {
            // Continuing releases record.mutex, which park takes again; calling cooperation_point
            // with it held would deadlock.
            continue;  // suspended or killed: handled at the top
        }
        return B_OK;
    }
}

thread_id find_thread(const char* name)
{
    if (name == nullptr) {
        // Ids for other threads come from the same counter as spawned ones, so the two do not
        // share a number; 0 marks a thread that has none yet.
        if (tId == 0)
            tId = sNextId.fetch_add(1);
        return tId;
    }
    std::lock_guard lock(sRegistryMutex);
    for (const auto& [id, record] : sRegistry) {
        std::lock_guard recordLock(record->mutex);
        if (record->name == name && !record->finished)
            return id;
    }
    return -B_NAME_NOT_FOUND;
}

bigtime_t system_time()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace gf {

void note_looper_lock_taken()
{
    ++tLocksHeld;
}
void note_looper_lock_released()
{
    --tLocksHeld;
}
int looper_locks_held()
{
    return tLocksHeld;
}

// The atomic test keeps the usual case free of the mutex; park then checks the flags again under
// it, so after a resume in between it just returns.
void cooperation_point()
{
    if (tSelf == nullptr || tLocksHeld > 0 || !tSelf->interrupt.load())
        return;
    park(*tSelf);
}

bool interruption_pending()
{
    return tSelf != nullptr && tLocksHeld == 0 && tSelf->interrupt.load();
}

bool is_spawned_thread()
{
    return tSelf != nullptr;
}

}  // namespace gf
