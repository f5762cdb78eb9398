/*
 * Notes each message with the thread that handled it, under one mutex, and lets a test wait until
 * enough have come.
 */
#include "MessageRecorder.h"

#include <chrono>

#include <Message.h>

namespace gftest {

void MessageRecorder::Record(const BMessage* message, bool locked)
{
    // Stays -1 when the message has no "n".
    int32 value = -1;
    message->FindInt32("n", &value);
    std::lock_guard lock(fMutex);
    fSeen.push_back({ message->what, value, find_thread(nullptr), locked });
    fChanged.notify_all();
}

std::vector<MessageRecorder::Seen> MessageRecorder::WaitFor(size_t count)
{
    std::unique_lock lock(fMutex);
    // After ten seconds it returns what there is, so callers must check the size.
    fChanged.wait_for(lock, std::chrono::seconds(10), [&] { return fSeen.size() >= count; });
    return fSeen;
}

}  // namespace gftest
