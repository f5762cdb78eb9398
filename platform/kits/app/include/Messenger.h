#pragma once
// Names a looper (and optionally one of its handlers) to send messages to. A
// messenger stays safe to use after its target is gone: sending then fails.

#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

class BMessenger {
public:
    BMessenger() = default;
    // Targets handler in its looper, or looper itself when handler is nullptr.
    explicit BMessenger(
        const BHandler* handler, const BLooper* looper = nullptr, status_t* result = nullptr);

    // The message is copied. B_BAD_PORT_ID when the target is gone.
    status_t SendMessage(uint32 what) const;
    status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr) const;

    bool IsValid() const;
    bool IsTargetLocal() const { return true; }
    // Locks the target's looper if it still lives.
    bool LockTarget() const;

    bool operator==(const BMessenger& other) const;
    bool operator!=(const BMessenger& other) const { return !(*this == other); }

private:
    int32 fToken = 0;              // the looper's roster token; 0 for none
    BHandler* fHandler = nullptr;  // nullptr: the looper itself
};
