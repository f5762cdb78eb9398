/*
 * Holds a handler's name and its link to a looper, through which it locks that looper and detaches
 * itself when destroyed.
 */
#include "Handler.h"

#include "Looper.h"

BHandler::BHandler(const char* name) : fName(name != nullptr ? name : "") { }

BHandler::~BHandler()
{
    BLooper* looper = fLooper.load();
    // A looper is linked to itself, and its BLooper part is already destroyed by now, so it must
    // not be called.
    if (looper != nullptr && looper != this)
        looper->RemoveHandler(this);
}

void BHandler::MessageReceived(BMessage*) { }

bool BHandler::LockLooper()
{
    BLooper* looper = fLooper;
    return looper != nullptr && looper->Lock();
}

void BHandler::UnlockLooper()
{
    if (BLooper* looper = fLooper)
        looper->Unlock();
}

void BHandler::SetName(const char* name)
{
    fName = name != nullptr ? name : "";
}
