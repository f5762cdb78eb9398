#pragma once
// Entries: names in the file system, whether or not something exists there yet.

#include <string>
#include <sys/stat.h>

#include <Errors.h>
#include <StorageDefs.h>

class BPath;

// Names one entry by its absolute path, as file panels hand them over in a
// message's "refs" field. The folder part of the path has no links, "." or ".."
// in it when the ref comes from get_ref_for_path() or BEntry::GetRef().
struct entry_ref {
    entry_ref();
    explicit entry_ref(const char* absolutePath);
    entry_ref(const entry_ref& other);
    entry_ref& operator=(const entry_ref& other);
    ~entry_ref();

    // Takes the path as given (it must be absolute); nullptr or "" unsets the ref.
    status_t set_path(const char* absolutePath);
    const char* path() const;  // nullptr while unset
    bool IsSet() const { return name != nullptr; }

    bool operator==(const entry_ref& other) const;
    bool operator!=(const entry_ref& other) const { return !(*this == other); }

    // The leaf of path(); nullptr while unset. Changes with set_path().
    const char* name;

private:
    void UpdateName();

    std::string fPath;
};

// Fills *ref for the entry at path (relative paths count from the current
// directory). The folder part is resolved as BPath's normalize does; the leaf
// need not exist, the folder must (else B_ENTRY_NOT_FOUND).
status_t get_ref_for_path(const char* path, entry_ref* ref);

// An entry is held by its absolute path: the folder part resolved (links, "."
// and ".." gone, as BPath's normalize does), the leaf kept as named. Setting
// an entry whose leaf does not exist in an existing folder succeeds with
// Exists() false; a missing folder gives B_ENTRY_NOT_FOUND. With traverse, a
// chain of links is followed to its end and the entry becomes the final target
// (a dangling link gives B_ENTRY_NOT_FOUND, a loop B_LINK_LIMIT). Status,
// Exists() and the Is...() queries look at the entry itself, never through a
// link, and ask the file system at the time of the call.
class BEntry {
public:
    BEntry();
    BEntry(const char* path, bool traverse = false);
    BEntry(const entry_ref* ref, bool traverse = false);
    BEntry(const BEntry& other);
    BEntry& operator=(const BEntry& other);
    ~BEntry();

    status_t SetTo(const char* path, bool traverse = false);
    status_t SetTo(const entry_ref* ref, bool traverse = false);
    void Unset();
    status_t InitCheck() const;

    bool Exists() const;
    status_t GetPath(BPath* path) const;
    status_t GetStat(struct stat* st) const;
    status_t GetName(char* buffer) const;  // buffer of B_FILE_NAME_LENGTH bytes
    status_t GetRef(entry_ref* ref) const;
    status_t GetParent(BEntry* parent) const;  // parent may be this; "/" has none

    bool IsFile() const;
    bool IsDirectory() const;
    bool IsSymLink() const;

    // The entry's absolute path; nullptr while unset.
    const char* Path() const;

    bool operator==(const BEntry& other) const;
    bool operator!=(const BEntry& other) const { return !(*this == other); }

private:
    friend class BDirectory;
    // Takes a path that is already absolute and resolved; no system call.
    void SetResolved(std::string path);

    std::string fPath;
    status_t fStatus;
};
