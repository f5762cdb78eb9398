#pragma once
// A looper: a queue of messages handled one at a time under the looper's lock.
// A plain BLooper handles them in a thread of its own, started by Run(). Windows
// (and the application) decide elsewhere which thread does the handling.
//
// The lock nests: the thread holding it may take it again and must release it
// as often. While a thread handles a message it holds the lock.
//
// Messages posted before Run() wait in MessageQueue(); a test that never runs
// the looper can look at them there.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <Errors.h>
#include <OS.h>

#include "Handler.h"
#include "MessageQueue.h"

class BMessage;

class BLooper : public BHandler {
public:
    explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY);
    ~BLooper() override;

    // Starts the looper's thread and returns its id.
    virtual thread_id Run();
    // Ends the looper and deletes it. The caller should hold the lock; when it
    // is not the looper's own thread it waits until that thread has ended.
    // Called from the looper's thread, the looper ends after the current message.
    virtual void Quit();
    // Asked when B_QUIT_REQUESTED arrives; true lets the looper quit.
    virtual bool QuitRequested();
    // Sends each message to its handler; B_QUIT_REQUESTED for the looper itself
    // goes to QuitRequested() and then Quit().
    virtual void DispatchMessage(BMessage* message, BHandler* handler);
    void MessageReceived(BMessage* message) override;

    // The message is copied; the caller keeps its own. handler nullptr means the
    // looper itself. B_ERROR once the looper is quitting.
    status_t PostMessage(uint32 what);
    status_t PostMessage(BMessage* message, BHandler* handler = nullptr);

    bool Lock();
    status_t LockWithTimeout(bigtime_t timeout);
    void Unlock();
    // True when the calling thread holds the lock.
    bool IsLocked() const;
    // The thread holding the lock, or -1.
    thread_id LockingThread() const;
    int32 CountLocks() const;

    thread_id Thread() const { return fThread.load(); }
    bool IsRunning() const { return fThread.load() > 0; }

    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);
    int32 CountHandlers() const;

    BMessageQueue* MessageQueue() { return &fQueue; }
    // The message being handled, while DispatchMessage runs; else nullptr.
    BMessage* CurrentMessage() const { return fCurrentMessage; }
    // True once Quit() has been asked for.
    bool IsQuitting() const { return fQuitting.load(); }

    // An id that messengers use to find the looper while it lives.
    int32 Token() const { return fToken; }

protected:
    // Called after a message was queued, on the posting thread. Loopers that
    // are served by another thread than their own ask it to dispatch here.
    virtual void MessagesArrived();
    // Takes the oldest message and handles it under the lock. False when the
    // queue was empty.
    bool DispatchNextMessage();
    // Marks the looper quitting and wakes its thread.
    void SetQuitting();
    // Called on the looper's thread before its first message.
    virtual void LoopStarted();
    // Called on the looper's thread when its loop has ended.
    virtual void LoopEnded();
    // Releases every nesting of the lock the calling thread holds.
    void UnlockFully();
    // Waits for the looper's thread to end (not from that thread).
    void JoinThread();
    // Takes the looper out of the roster, so messengers no longer reach it;
    // waits for threads that have it pinned. Done before deletion starts.
    void RemoveFromRoster();
    // Lets input delivered outside a message (a click, a key) be seen as the
    // current message by the handler it goes to.
    void SetCurrentMessage(BMessage* message) { fCurrentMessage = message; }

private:
    static int32 LoopEntry(void* looper);
    void Loop();

    BMessageQueue fQueue;
    int32 fPriority;
    int32 fToken;
    std::atomic<thread_id> fThread { -1 };
    std::atomic<bool> fQuitting { false };
    bool fDeleteWhenLoopEnds = false;  // set on the looper's thread only
    std::atomic<bool> fInRoster { true };
    BMessage* fCurrentMessage = nullptr;  // only touched under the lock

    mutable std::mutex fLockMutex;
    std::condition_variable fLockReleased;
    thread_id fLockOwner = -1;
    int32 fLockCount = 0;

    mutable std::mutex fHandlersMutex;
    std::vector<BHandler*> fHandlers;
};
