#pragma once
// Something that sends a message to a target when it is invoked: a control
// when it is clicked, for instance.

#include <Messenger.h>

class BHandler;
class BLooper;
class BMessage;

class BInvoker {
public:
    BInvoker();
    // Takes ownership of message.
    BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
    BInvoker(BMessage* message, BMessenger target);
    BInvoker(const BInvoker&) = delete;
    BInvoker& operator=(const BInvoker&) = delete;
    virtual ~BInvoker();

    // Takes ownership of message and deletes the one it replaces.
    virtual status_t SetMessage(BMessage* message);
    BMessage* Message() const { return fMessage; }
    uint32 Command() const;

    virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
    virtual status_t SetTarget(BMessenger messenger);
    BMessenger Messenger() const { return fTarget; }
    bool IsTargetLocal() const { return true; }

    // Sends a copy of message, or of Message() when message is nullptr.
    // B_BAD_VALUE when there is nothing to send, B_BAD_PORT_ID without a target.
    virtual status_t Invoke(BMessage* message = nullptr);

private:
    BMessage* fMessage = nullptr;
    BMessenger fTarget;
};
