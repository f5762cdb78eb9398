/*
 * Maps tokens to loopers, so that a thread can reach a looper that another thread may be
 * destroying. A pin holds up the removal of an entry, and with it the destruction of the looper.
 * roster_lock pins, tries the lock in short rounds and gives up once removal has begun, while
 * roster_remove_looper announces the removal and then waits for the pins to go. Live windows are
 * counted apart from the map. One mutex guards all of it, and one condition variable reports
 * changes.
 */
#include "LooperRoster.h"

#include <Errors.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "Looper.h"

namespace {

struct Entry {
    BLooper* looper;
    bool isWindow;
    int32 pins = 0;
    bool removing = false;
};

// How long a roster_lock waits for the lock before it looks again whether the
// looper is being removed (whose remover may hold the lock meanwhile).
constexpr bigtime_t kLockRetry = 5000;

std::mutex sMutex;
std::condition_variable sChanged;
std::map<int32, Entry> sLoopers;  // ordered by token, so windows keep their order
int32 sNextToken = 1;
int32 sLiveWindows = 0;  // made and not yet destroyed

}  // namespace

namespace gf {

int32 roster_add_looper(BLooper* looper)
{
    std::lock_guard lock(sMutex);
    int32 token = sNextToken++;
    sLoopers.emplace(token, Entry { looper, false });
    return token;
}

void roster_mark_window(int32 token)
{
    std::lock_guard lock(sMutex);
    auto it = sLoopers.find(token);
    // Marking a window again changes nothing, so it is counted only once.
    if (it != sLoopers.end() && !it->second.isWindow) {
        it->second.isWindow = true;
        ++sLiveWindows;
    }
}

void roster_window_gone()
{
    {
        std::lock_guard lock(sMutex);
        --sLiveWindows;
    }
    sChanged.notify_all();
}

void roster_remove_looper(int32 token)
{
    std::unique_lock lock(sMutex);
    // Announced before the wait: a remover holding the looper's lock would otherwise wait for a
    // pin whose owner is waiting for that lock.
    if (auto it = sLoopers.find(token); it != sLoopers.end())
        it->second.removing = true;
    sChanged.wait(lock, [&] {
        auto it = sLoopers.find(token);
        return it == sLoopers.end() || it->second.pins == 0;
    });
    sLoopers.erase(token);
    lock.unlock();
    sChanged.notify_all();
}

status_t roster_post(int32 token, BMessage* message, BHandler* handler)
{
    std::lock_guard lock(sMutex);
    auto it = sLoopers.find(token);
    if (it == sLoopers.end())
        return B_BAD_PORT_ID;
    // Posting under sMutex keeps the looper from being removed meanwhile. The mutex is not
    // recursive, so nothing called from PostMessage may enter the roster again on this thread.
    return it->second.looper->PostMessage(message, handler);
}

BLooper* roster_pin(int32 token)
{
    std::lock_guard lock(sMutex);
    auto it = sLoopers.find(token);
    if (it == sLoopers.end())
        return nullptr;
    // Each successful pin needs one roster_unpin, or removing the looper waits forever.
    ++it->second.pins;
    return it->second.looper;
}

void roster_unpin(int32 token)
{
    {
        std::lock_guard lock(sMutex);
        auto it = sLoopers.find(token);
        if (it != sLoopers.end())
            --it->second.pins;
    }
    sChanged.notify_all();
}

// Returns the looper locked, leaving the caller to release it, or null if it is unknown, being
// removed or, with skipQuitting, about to end.
BLooper* roster_lock(int32 token, bool skipQuitting)
{
    BLooper* looper = roster_pin(token);
    if (looper == nullptr)
        return nullptr;
    bool locked = false;
    for (;;) {
        {
            std::lock_guard lock(sMutex);
            auto it = sLoopers.find(token);
            if (it == sLoopers.end() || it->second.removing)
                break;
        }
        // Each try lasts about 5 ms (5000 microseconds); the rounds go on until the lock is won or
        // removal begins. sMutex is free meanwhile, so the remover can set its mark.
        if (looper->LockWithTimeout(kLockRetry) == B_OK) {
            locked = true;
            break;
        }
    }
    // Checked with the lock held, since the looper may have begun quitting during the wait.
    if (locked && skipQuitting && looper->IsQuitting()) {
        looper->Unlock();
        locked = false;
    }
    roster_unpin(token);
    return locked ? looper : nullptr;
}

// The list is a snapshot: a window may be gone by the time its token is used, and roster_lock then
// returns null.
std::vector<int32> roster_window_tokens()
{
    std::lock_guard lock(sMutex);
    std::vector<int32> tokens;
    for (const auto& [token, entry] : sLoopers) {
        if (entry.isWindow)
            tokens.push_back(token);
    }
    return tokens;
}

int32 roster_count_windows()
{
    std::lock_guard lock(sMutex);
    return sLiveWindows;
}

void roster_wait_for_no_windows()
{
    std::unique_lock lock(sMutex);
    // Returns at once when there are no windows; otherwise roster_window_gone wakes it to count
    // again.
    sChanged.wait(lock, [&] { return sLiveWindows == 0; });
}

}  // namespace gf
