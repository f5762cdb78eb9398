#pragma once
// The file half of the stores that keep every bookmark in one file: reading
// one whole (never a FIFO, a device or more than 64 MiB) and replacing one by
// a merge of what it holds with what is exported, atomically.

#include <functional>
#include <string>

#include <Errors.h>
#include <SupportDefs.h>

// What a read or a write came to: B_OK, or the error and a message for the
// user's alert that names the file and says why.
struct StoreStatus {
    status_t code = B_OK;
    std::string message;

    bool Ok() const { return code == B_OK; }
    static StoreStatus Failed(status_t code, std::string message);
};

constexpr size_t kMaxStoreFileSize = 64u * 1024 * 1024;

// The file's bytes. `kind` names the store's file in messages, with its
// article: "an Opera hotlist".
StoreStatus ReadStoreFile(const std::string& path, const char* kind, std::string* bytes);

// The path made whole: the folders' links followed, "." and ".." taken away.
std::string StoreFileTarget(const std::string& path);

// Replaces the file at path (or makes it) with what `update` makes of its
// present bytes (nullptr when there is no file yet); `update` is told the
// file's own path, a link's target (ResolveFileStoreTarget: another user's
// link in a shared sticky folder is refused). A FileStoreLock beside the file
// is held from the read to the replace, so two exports into it take turns.
// When `update` fails the file is not touched and its status is returned.
using StoreUpdate = std::function<StoreStatus(
    const std::string& target, const std::string* existing, std::string* text)>;
StoreStatus UpdateStoreFile(const std::string& path, const char* kind, const StoreUpdate& update);
