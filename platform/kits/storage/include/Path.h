#pragma once
// Absolute path names, held as text of any length.
//
// SetTo(path, leaf, normalize) joins leaf (relative, may hold several
// components) to path with one '/'. A relative path is taken from the current
// directory. Without normalize the text is kept as given: ".", ".." and "//"
// stay, only trailing slashes are dropped ("/" itself stays "/"); the file
// system is not asked. With normalize, "//" and "." are dropped, ".." removes
// the component before it, and links in the folder part are resolved, so the
// folder part is the folder's one real path; the leaf itself is kept as named
// and need not exist, but the folder must (else B_ENTRY_NOT_FOUND). A leaf of
// "." or ".." names a folder and is resolved too.
//
// A failed SetTo or Append leaves the path unset with InitCheck() giving the
// error. InitCheck() is B_NO_INIT while no path was ever set.

#include <string>

#include <Errors.h>
#include <StorageDefs.h>

class BEntry;
struct entry_ref;

class BPath {
public:
    BPath();
    BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
    BPath(const BPath& other);
    BPath(const BEntry* entry);
    BPath(const entry_ref* ref);
    ~BPath();

    BPath& operator=(const BPath& other);
    BPath& operator=(const char* path);

    status_t InitCheck() const;

    status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
    status_t SetTo(const BEntry* entry);
    status_t SetTo(const entry_ref* ref);
    // Joins a relative path to this one; nullptr or "" leaves it as it is.
    status_t Append(const char* path, bool normalize = false);
    void Unset();

    const char* Path() const;  // nullptr while not set
    const char* Leaf() const;  // last component; "" for "/"; nullptr while not set
    // The path without its last component, taken from the text alone.
    // parent may be this. "/" has no parent (B_ENTRY_NOT_FOUND).
    status_t GetParent(BPath* parent) const;

    bool operator==(const BPath& other) const;
    bool operator==(const char* path) const;
    bool operator!=(const BPath& other) const { return !(*this == other); }
    bool operator!=(const char* path) const { return !(*this == path); }

private:
    std::string fPath;
    status_t fStatus;
};
