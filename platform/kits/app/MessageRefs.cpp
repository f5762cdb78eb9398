// Kept apart from Message.cpp so that only users of refs link the storage kit.
#include "Message.h"

#include <Entry.h>
#include <Errors.h>

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    const char* path = ref->path();
    return Add(name, RefValue { path != nullptr ? path : "" });
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
    status_t status;
    const RefValue* found = Find<RefValue>(name, index, &status);
    if (found != nullptr && ref != nullptr)
        status = ref->set_path(found->path.empty() ? nullptr : found->path.c_str());
    return status;
}
