#pragma once
// A message: a 32-bit code in `what` and named fields, each holding one or more
// values of one type.

#include <map>
#include <string>
#include <variant>
#include <vector>

#include <Errors.h>
#include <SupportDefs.h>

class BHandler;
struct entry_ref;

class BMessage {
public:
    explicit BMessage(uint32 what = 0);
    BMessage(const BMessage& other);
    BMessage& operator=(const BMessage& other);
    virtual ~BMessage();

    uint32 what;

    status_t AddInt32(const char* name, int32 value);
    status_t AddBool(const char* name, bool value);
    status_t AddFloat(const char* name, float value);
    status_t AddString(const char* name, const char* value);
    status_t AddPointer(const char* name, const void* pointer);
    // File panels hand their choice over in a field named "refs".
    status_t AddRef(const char* name, const entry_ref* ref);

    // Find* leave *value alone and return B_NAME_NOT_FOUND for a missing field,
    // B_BAD_INDEX for a missing value and B_BAD_VALUE for a field of another type.
    status_t FindInt32(const char* name, int32* value) const { return FindInt32(name, 0, value); }
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindBool(const char* name, bool* value) const { return FindBool(name, 0, value); }
    status_t FindBool(const char* name, int32 index, bool* value) const;
    status_t FindFloat(const char* name, float* value) const { return FindFloat(name, 0, value); }
    status_t FindFloat(const char* name, int32 index, float* value) const;
    // The text stays owned by the message.
    status_t FindString(const char* name, const char** value) const
    {
        return FindString(name, 0, value);
    }
    status_t FindString(const char* name, int32 index, const char** value) const;
    status_t FindString(const char* name, std::string* value) const;
    status_t FindPointer(const char* name, void** pointer) const
    {
        return FindPointer(name, 0, pointer);
    }
    status_t FindPointer(const char* name, int32 index, void** pointer) const;

    status_t FindRef(const char* name, entry_ref* ref) const { return FindRef(name, 0, ref); }
    status_t FindRef(const char* name, int32 index, entry_ref* ref) const;

    bool HasField(const char* name) const;
    int32 CountValues(const char* name) const;
    status_t RemoveName(const char* name);
    void MakeEmpty();
    bool IsEmpty() const { return fFields.empty(); }

private:
    friend class BLooper;
    friend class BMessageQueue;

    struct RefValue {
        std::string path;  // empty for an unset ref
    };
    using Value = std::variant<int32, bool, float, std::string, const void*, RefValue>;

    status_t Add(const char* name, Value value);
    // The value, or nullptr with the reason in *status.
    template <typename T>
    const T* Find(const char* name, int32 index, status_t* status) const;

    std::map<std::string, std::vector<Value>> fFields;
    BHandler* fTarget = nullptr;  // set while the message waits in a looper's queue
};
