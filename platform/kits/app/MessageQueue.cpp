/*
 * Passes messages from posting threads to the looper's thread through a deque guarded by one
 * mutex. AddMessage() hands ownership to the queue and NextMessage() hands it to the caller;
 * whatever is left is deleted with the queue.
 */
#include "MessageQueue.h"

#include "Message.h"

BMessageQueue::~BMessageQueue()
{
    for (BMessage* message : fMessages)
        delete message;
}

void BMessageQueue::AddMessage(BMessage* message)
{
    {
        std::lock_guard lock(fMutex);
        fMessages.push_back(message);
    }
    // Notifies after releasing the mutex, so a woken waiter does not at once block on it.
    fArrived.notify_all();
}

BMessage* BMessageQueue::NextMessage()
{
    std::lock_guard lock(fMutex);
    if (fMessages.empty())
        return nullptr;
    BMessage* message = fMessages.front();
    fMessages.pop_front();
    return message;
}

BMessage* BMessageQueue::FindMessage(uint32 what, int32 index) const
{
    std::lock_guard lock(fMutex);
    for (BMessage* message : fMessages) {
        // index drops only on a matching code: with index 1 the first match is skipped and the
        // second returned.
        if (message->what == what && index-- == 0)
            return message;
    }
    return nullptr;
}

BMessage* BMessageQueue::FindMessage(int32 index) const
{
    std::lock_guard lock(fMutex);
    if (index < 0 || index >= static_cast<int32>(fMessages.size()))
        return nullptr;
    return fMessages[index];
}

int32 BMessageQueue::CountMessages() const
{
    std::lock_guard lock(fMutex);
    return static_cast<int32>(fMessages.size());
}

void BMessageQueue::Wake()
{
    // Taking the mutex orders the caller's flag change before the waiter's re-check.
    {
        std::lock_guard lock(fMutex);
    }
    fArrived.notify_all();
}
