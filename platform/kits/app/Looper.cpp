/*
 * Runs a message loop on a spawned thread. PostMessage queues a copy, Loop waits for it, and
 * DispatchNextMessage handles it with the looper locked. The lock belongs to a thread and can be
 * taken repeatedly by its owner. SetQuitting ends the loop, and who then deletes the looper
 * depends on the thread that called Quit. The handler list has a mutex of its own, apart from the
 * looper lock.
 */
#include "Looper.h"

#include <Errors.h>
#include <ThreadControl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "AppDefs.h"
#include "LooperRoster.h"
#include "Message.h"

namespace {
// How often a spawned thread waiting for a lock looks whether it was asked to
// suspend or end; waits of other threads are not interrupted.
constexpr auto kInterruptPoll = std::chrono::milliseconds(5);
}  // namespace

BLooper::BLooper(const char* name, int32 priority)
    : BHandler(name), fPriority(priority), fToken(gf::roster_add_looper(this))
{
    fLooper.store(this);
}

BLooper::~BLooper()
{
    // Comes first because it waits for threads that have pinned this looper through its token;
    // they may still be using its members.
    RemoveFromRoster();
    thread_id thread = fThread.load();
    if (thread > 0 && thread != find_thread(nullptr)) {
        // Deleted without Quit(): stop the loop before the members go.
        SetQuitting();
        JoinThread();
    }
    std::lock_guard lock(fHandlersMutex);
    // Handlers are not owned, so they are only unlinked and will not call this looper from their
    // own destructors.
    for (BHandler* handler : fHandlers)
        handler->fLooper.store(nullptr);
}

thread_id BLooper::Run()
{
    if (IsRunning())
        return fThread.load();
    thread_id thread = spawn_thread(LoopEntry, Name(), fPriority, this);
    if (thread < 0)
        return thread;
    // The spawned thread does not run until it is resumed, so its id is in place before the loop
    // can compare against it.
    fThread.store(thread);
    resume_thread(thread);
    return thread;
}

int32 BLooper::LoopEntry(void* looper)
{
    static_cast<BLooper*>(looper)->Loop();
    return B_OK;
}

void BLooper::LoopStarted() { }

void BLooper::Loop()
{
    LoopStarted();
    for (;;) {
        fQueue.WaitForMessage([this] { return IsQuitting(); });
        // Quitting wins over waiting messages: those still queued are not dispatched.
        if (IsQuitting())
            break;
        DispatchNextMessage();
    }
    // May delete this looper, so nothing here may touch a member afterwards.
    LoopEnded();
}

void BLooper::LoopEnded()
{
    if (fDeleteWhenLoopEnds)
        delete this;
}

void BLooper::SetQuitting()
{
    // Set before the wake-up, so that the woken loop finds its condition true.
    fQuitting.store(true);
    fQueue.Wake();
}

void BLooper::RemoveFromRoster()
{
    if (fInRoster.exchange(false))
        gf::roster_remove_looper(fToken);
}

void BLooper::JoinThread()
{
    thread_id thread = fThread.load();
    if (thread > 0 && thread != find_thread(nullptr))
        wait_for_thread(thread, nullptr);
}

// Ends the looper and deletes it, at once or when the loop ends, so the caller must not use it
// afterwards. A looper that was never run has no thread to join and is deleted right here.
void BLooper::Quit()
{
    thread_id thread = fThread.load();
    if (thread > 0 && thread == find_thread(nullptr)) {
        // Ends after the message in hand; the loop deletes us.
        fDeleteWhenLoopEnds = true;
        SetQuitting();
        return;
    }
    SetQuitting();
    // The loop may be waiting for this very lock to dispatch a message; joining while holding it,
    // even once, would block both threads for good.
    UnlockFully();
    JoinThread();
    RemoveFromRoster();
    delete this;
}

bool BLooper::QuitRequested()
{
    return true;
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (handler == nullptr)
        handler = this;
    // Only a quit request aimed at the looper itself is handled here; one with another target goes
    // to that handler like any message.
    if (message->what == B_QUIT_REQUESTED && handler == this) {
        if (QuitRequested())
            Quit();
        return;
    }
    handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage*) { }

status_t BLooper::PostMessage(uint32 what)
{
    BMessage message(what);
    return PostMessage(&message);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    if (IsQuitting())
        return B_ERROR;
    // The caller keeps its own message; the queued copy is deleted by DispatchNextMessage.
    auto* copy = new BMessage(*message);
    copy->fTarget = handler;
    fQueue.AddMessage(copy);
    MessagesArrived();
    return B_OK;
}

void BLooper::MessagesArrived() { }

bool BLooper::DispatchNextMessage()
{
    if (!Lock())
        return false;
    BMessage* message = fQueue.NextMessage();
    if (message != nullptr) {
        // Restored afterwards, so that a handler which dispatches another message from within its
        // own finds its own current again.
        BMessage* previous = fCurrentMessage;
        fCurrentMessage = message;
        DispatchMessage(message, message->fTarget);
        fCurrentMessage = previous;
    }
    // A Quit during dispatch on the loop's thread only marks the looper, so it still exists here.
    Unlock();
    delete message;
    return message != nullptr;
}

bool BLooper::Lock()
{
    return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
    const thread_id self = find_thread(nullptr);
    const bool bounded = timeout != B_INFINITE_TIMEOUT;
    // Without a limit the deadline goes unused; adding 0 keeps the infinite value out of the time
    // arithmetic.
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::microseconds(bounded ? timeout : 0);
    for (;;) {
        // A suspended or killed thread stops here, before it holds anything.
        gf::cooperation_point();
        std::unique_lock lock(fLockMutex);
        // The owner only raises the count, and needs as many Unlock calls: three locks take three
        // unlocks.
        if (fLockOwner == self) {
            ++fLockCount;
            return B_OK;
        }
        bool interrupted = false;
        while (fLockOwner != -1 && !interrupted) {
            if (gf::is_spawned_thread()) {
                auto until = std::chrono::steady_clock::now() + kInterruptPoll;
                // Polling must not overrun the caller's limit: with a timeout of 12 ms the waits
                // end after about 5, 10 and 12 ms.
                if (bounded)
                    until = std::min(until, deadline);
                fLockReleased.wait_until(lock, until);
                interrupted = gf::interruption_pending();
            } else if (bounded) {
                fLockReleased.wait_until(lock, deadline);
            } else {
                fLockReleased.wait(lock);
            }
            // The owner is looked at first, so a lock that comes free just at the deadline is
            // still taken.
            if (fLockOwner != -1 && bounded && std::chrono::steady_clock::now() >= deadline)
                return B_TIMED_OUT;
        }
        // Starting over releases fLockMutex before cooperation_point, so a thread stopped there
        // does not block others.
        if (interrupted || gf::interruption_pending())
            continue;
        fLockOwner = self;
        fLockCount = 1;
        // Noted only when ownership begins, not for nested locks, to match the single note made on
        // the final release.
        gf::note_looper_lock_taken();
        return B_OK;
    }
}

void BLooper::Unlock()
{
    {
        std::lock_guard lock(fLockMutex);
        if (fLockOwner != find_thread(nullptr)) {
            std::fprintf(stderr, "BLooper::Unlock: \"%s\" is not locked by this thread\n", Name());
            return;
        }
        if (--fLockCount > 0)
            return;
        fLockOwner = -1;
        gf::note_looper_lock_released();
    }
    fLockReleased.notify_all();
}

// Gives up all nested locks in one step, and does nothing, silently, if another thread or none is
// the owner.
void BLooper::UnlockFully()
{
    {
        std::lock_guard lock(fLockMutex);
        if (fLockOwner != find_thread(nullptr))
            return;
        fLockCount = 0;
        fLockOwner = -1;
        gf::note_looper_lock_released();
    }
    fLockReleased.notify_all();
}

bool BLooper::IsLocked() const
{
    std::lock_guard lock(fLockMutex);
    return fLockOwner == find_thread(nullptr);
}

thread_id BLooper::LockingThread() const
{
    std::lock_guard lock(fLockMutex);
    return fLockOwner;
}

int32 BLooper::CountLocks() const
{
    std::lock_guard lock(fLockMutex);
    return fLockCount;
}

void BLooper::AddHandler(BHandler* handler)
{
    if (handler == nullptr || handler == this)
        return;
    std::lock_guard lock(fHandlersMutex);
    // Adding a handler twice keeps one entry, so a single RemoveHandler is enough to take it out.
    if (std::find(fHandlers.begin(), fHandlers.end(), handler) == fHandlers.end())
        fHandlers.push_back(handler);
    handler->fLooper.store(this);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
    std::lock_guard lock(fHandlersMutex);
    auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
    if (it == fHandlers.end())
        return false;
    fHandlers.erase(it);
    handler->fLooper.store(nullptr);
    return true;
}

int32 BLooper::CountHandlers() const
{
    std::lock_guard lock(fHandlersMutex);
    return static_cast<int32>(fHandlers.size());
}
