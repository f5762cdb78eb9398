#pragma once
// Something that handles messages. A handler belongs to at most one looper,
// whose thread calls its MessageReceived.

#include <atomic>
#include <string>

#include <SupportDefs.h>

class BLooper;
class BMessage;

class BHandler {
public:
    explicit BHandler(const char* name = nullptr);
    BHandler(const BHandler&) = delete;
    BHandler& operator=(const BHandler&) = delete;
    virtual ~BHandler();

    virtual void MessageReceived(BMessage* message);

    BLooper* Looper() const { return fLooper.load(); }
    // Locks the looper this handler belongs to; false if it has none.
    bool LockLooper();
    void UnlockLooper();

    const char* Name() const { return fName.c_str(); }
    void SetName(const char* name);

private:
    friend class BLooper;
    std::atomic<BLooper*> fLooper { nullptr };  // read by any thread that locks it
    std::string fName;
};
