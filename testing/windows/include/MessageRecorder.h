#pragma once
// What a looper's handler saw, message by message, for tests to wait on: the
// message's code, its "n" field (-1 without one), the thread that handled it
// and whether the looper was locked by that thread.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include <OS.h>
#include <SupportDefs.h>

class BMessage;

namespace gftest {

class MessageRecorder {
public:
    struct Seen {
        uint32 what;
        int32 n;
        thread_id thread;
        bool locked;
    };

    // Called from the handler's MessageReceived, on the thread handling it.
    void Record(const BMessage* message, bool locked);
    // Waits up to ten seconds until `count` messages were seen; returns all seen by then.
    std::vector<Seen> WaitFor(size_t count);

private:
    std::mutex fMutex;
    std::condition_variable fChanged;
    std::vector<Seen> fSeen;
};

}  // namespace gftest
