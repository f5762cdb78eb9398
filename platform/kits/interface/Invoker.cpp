/*
 * Holds a message and a target and sends the one to the other on Invoke(); the invoker owns
 * fMessage and deletes it when it is replaced or the invoker is destroyed.
 */
#include "Invoker.h"

#include <Errors.h>
#include <Message.h>

BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
    : fMessage(message)
{
    if (handler != nullptr || looper != nullptr)
        SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target) : fMessage(message), fTarget(target) { }

BInvoker::~BInvoker()
{
    delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
    // Setting the same pointer again must not delete it, since it stays in use.
    if (message != fMessage)
        delete fMessage;
    fMessage = message;
    return B_OK;
}

uint32 BInvoker::Command() const
{
    return fMessage != nullptr ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
    status_t status = B_OK;
    fTarget = BMessenger(handler, looper, &status);
    return status;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
    fTarget = messenger;
    return B_OK;
}

status_t BInvoker::Invoke(BMessage* message)
{
    // A message passed in serves this call only and does not replace fMessage.
    if (message == nullptr)
        message = fMessage;
    if (message == nullptr)
        return B_BAD_VALUE;
    return fTarget.SendMessage(message);
}
