/*
 * Keeps a message's values in a map from field name to a list, where the first value added fixes
 * the type of the whole field. The typed Add methods funnel into Add(); the typed Find methods go
 * through Find(), which points into the map or gives the reason for failure, and they write the
 * caller's variable only when a value was found. Nothing here locks, so a message used by several
 * threads needs protection from outside.
 */
#include "Message.h"

#include <Errors.h>

BMessage::BMessage(uint32 code) : what(code) { }

// The target handler is not copied: it belongs to a message's wait in a queue, and the copy starts
// with none.
BMessage::BMessage(const BMessage& other) : what(other.what), fFields(other.fFields) { }

BMessage& BMessage::operator=(const BMessage& other)
{
    what = other.what;
    fFields = other.fFields;
    return *this;
}

BMessage::~BMessage() = default;

status_t BMessage::Add(const char* name, Value value)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    // A missing field is created here with an empty list. The type check can fail only when the
    // list already holds a value, so a refused value leaves no empty field behind.
    auto& values = fFields[name];
    // Compares the variant alternatives: after AddInt32("x", 1), an AddFloat("x", 2) is refused.
    if (!values.empty() && values.front().index() != value.index())
        return B_BAD_VALUE;
    values.push_back(std::move(value));
    return B_OK;
}

// Each check sets its failure code in advance. The result points into the message, so it must not
// be kept once the field changes.
template <typename T>
const T* BMessage::Find(const char* name, int32 index, status_t* status) const
{
    *status = B_BAD_VALUE;
    if (name == nullptr)
        return nullptr;
    auto it = fFields.find(name);
    *status = B_NAME_NOT_FOUND;
    if (it == fFields.end())
        return nullptr;
    *status = B_BAD_INDEX;
    if (index < 0 || index >= static_cast<int32>(it->second.size()))
        return nullptr;
    const T* found = std::get_if<T>(&it->second[index]);
    *status = found != nullptr ? B_OK : B_BAD_VALUE;
    return found;
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
    return Add(name, value);
}
status_t BMessage::AddBool(const char* name, bool value)
{
    return Add(name, value);
}
status_t BMessage::AddFloat(const char* name, float value)
{
    return Add(name, value);
}
status_t BMessage::AddPointer(const char* name, const void* pointer)
{
    return Add(name, pointer);
}

status_t BMessage::AddString(const char* name, const char* value)
{
    if (value == nullptr)
        return B_BAD_VALUE;
    return Add(name, std::string(value));
}

namespace {
template <typename T>
status_t copy_out(const T* found, status_t status, T* value)
{
    // A null value is allowed: the caller then learns from the status alone whether the entry
    // exists.
    if (found != nullptr && value != nullptr)
        *value = *found;
    return status;
}
}  // namespace

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
    status_t status;
    const int32* found = Find<int32>(name, index, &status);
    return copy_out(found, status, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
    status_t status;
    const bool* found = Find<bool>(name, index, &status);
    return copy_out(found, status, value);
}

status_t BMessage::FindFloat(const char* name, int32 index, float* value) const
{
    status_t status;
    const float* found = Find<float>(name, index, &status);
    return copy_out(found, status, value);
}

status_t BMessage::FindString(const char* name, int32 index, const char** value) const
{
    status_t status;
    const std::string* found = Find<std::string>(name, index, &status);
    // Points into the stored string, so it dangles once the field is removed or the message is
    // destroyed.
    if (found != nullptr && value != nullptr)
        *value = found->c_str();
    return status;
}

status_t BMessage::FindString(const char* name, std::string* value) const
{
    status_t status;
    const std::string* found = Find<std::string>(name, 0, &status);
    return copy_out(found, status, value);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
    status_t status;
    const void* const* found = Find<const void*>(name, index, &status);
    if (found != nullptr && pointer != nullptr)
        *pointer = const_cast<void*>(*found);
    return status;
}

bool BMessage::HasField(const char* name) const
{
    // The null test must come first, because the lookup builds a std::string from name.
    return name != nullptr && fFields.count(name) != 0;
}

int32 BMessage::CountValues(const char* name) const
{
    if (name == nullptr)
        return 0;
    auto it = fFields.find(name);
    return it == fFields.end() ? 0 : static_cast<int32>(it->second.size());
}

status_t BMessage::RemoveName(const char* name)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    return fFields.erase(name) != 0 ? B_OK : B_NAME_NOT_FOUND;
}

void BMessage::MakeEmpty()
{
    // The code in what stays as it was.
    fFields.clear();
}

// MessageRefs.cpp looks refs up through the same template.
template const BMessage::RefValue* BMessage::Find<BMessage::RefValue>(
    const char*, int32, status_t*) const;
