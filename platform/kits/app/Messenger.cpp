/*
 * Addresses a looper by its roster token instead of a pointer, so each use asks the roster whether
 * the looper still lives. Token 0 means no target, and every operation that needs one fails early
 * on it.
 */
#include "Messenger.h"

#include <Errors.h>

#include "Looper.h"
#include "LooperRoster.h"
#include "Message.h"

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
    status_t status = B_BAD_VALUE;
    if (handler != nullptr) {
        const BLooper* owner = handler->Looper();
        if (owner != nullptr && (looper == nullptr || looper == owner)) {
            fToken = owner->Token();
            // A looper named as its own handler is stored as nullptr, so that it compares equal to
            // a messenger made from the looper alone.
            if (handler != owner)
                fHandler = const_cast<BHandler*>(handler);
            status = B_OK;
        } else {
            status = B_BAD_VALUE;
        }
    } else if (looper != nullptr) {
        fToken = looper->Token();
        status = B_OK;
    }
    if (result != nullptr)
        *result = status;
}

status_t BMessenger::SendMessage(uint32 what) const
{
    BMessage message(what);
    return SendMessage(&message);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler*) const
{
    if (fToken == 0)
        return B_BAD_PORT_ID;
    return gf::roster_post(fToken, message, fHandler);
}

bool BMessenger::IsValid() const
{
    if (fToken == 0)
        return false;
    BLooper* looper = gf::roster_pin(fToken);
    gf::roster_unpin(fToken);
    // The pointer is only compared, since after unpinning the looper may be deleted.
    return looper != nullptr;
}

bool BMessenger::LockTarget() const
{
    if (fToken == 0)
        return false;
    BLooper* looper = gf::roster_pin(fToken);
    // Locks while the looper is pinned, as it could otherwise be deleted before the lock is taken.
    bool locked = looper != nullptr && looper->Lock();
    gf::roster_unpin(fToken);
    return locked;
}

bool BMessenger::operator==(const BMessenger& other) const
{
    return fToken == other.fToken && fHandler == other.fHandler;
}
