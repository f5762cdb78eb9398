#pragma once
// The messages waiting for a looper, oldest first. The queue owns them.

#include <condition_variable>
#include <deque>
#include <mutex>

#include <SupportDefs.h>

class BMessage;

class BMessageQueue {
public:
    BMessageQueue() = default;
    BMessageQueue(const BMessageQueue&) = delete;
    BMessageQueue& operator=(const BMessageQueue&) = delete;
    ~BMessageQueue();

    void AddMessage(BMessage* message);
    // Takes the oldest message out; the caller owns it. nullptr when empty.
    BMessage* NextMessage();
    // The index-th waiting message with that code, still owned by the queue.
    // Only safe to keep while nothing else takes messages out (for instance
    // when the looper was never run).
    BMessage* FindMessage(uint32 what, int32 index = 0) const;
    BMessage* FindMessage(int32 index) const;
    int32 CountMessages() const;
    bool IsEmpty() const { return CountMessages() == 0; }

    // Blocks until a message waits or stop() is true; stop is re-checked after Wake().
    template <typename Stop>
    void WaitForMessage(Stop stop)
    {
        std::unique_lock lock(fMutex);
        fArrived.wait(lock, [&] { return !fMessages.empty() || stop(); });
    }
    void Wake();

private:
    mutable std::mutex fMutex;
    std::condition_variable fArrived;
    std::deque<BMessage*> fMessages;
};
