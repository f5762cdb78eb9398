/*
 * Names places in the file system by absolute path text, with no descriptor held open. An
 * entry_ref is a bare path plus a pointer to its last component, while a BEntry pairs a normalized
 * path with a status and asks the disk anew for existence, type and stat data. Text goes through
 * SetTo, which makes it absolute, normalizes it, follows links if asked and then stores path and
 * status together. The getters check that status before they use the path.
 */
#include "Entry.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "Path.h"
#include "PathText.h"

// entry_ref

entry_ref::entry_ref() : name(nullptr) { }

entry_ref::entry_ref(const char* absolutePath) : name(nullptr)
{
    set_path(absolutePath);
}

// name points into the object's own fPath, so copying the pointer would leave it aimed at the
// other object's buffer. It is worked out again from the copied text.
entry_ref::entry_ref(const entry_ref& other) : name(nullptr), fPath(other.fPath)
{
    if (other.name != nullptr)
        UpdateName();
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
    // Without this test, self-assignment would clear name and then find other.name null, losing a
    // valid leaf.
    if (this != &other) {
        fPath = other.fPath;
        name = nullptr;
        if (other.name != nullptr)
            UpdateName();
    }
    return *this;
}

entry_ref::~entry_ref() = default;

status_t entry_ref::set_path(const char* absolutePath)
{
    // Cleared before any check, so a refused relative path leaves the ref unset instead of keeping
    // its old value. Null or empty text is a valid way to unset it and gives B_OK.
    name = nullptr;
    fPath.clear();
    if (absolutePath == nullptr || absolutePath[0] == '\0')
        return B_OK;
    if (absolutePath[0] != '/')
        return B_BAD_VALUE;
    fPath = absolutePath;
    storage_path::DropTrailingSlashes(&fPath);
    UpdateName();
    return B_OK;
}

const char* entry_ref::path() const
{
    return name != nullptr ? fPath.c_str() : nullptr;
}

bool entry_ref::operator==(const entry_ref& other) const
{
    if (name == nullptr || other.name == nullptr)
        return name == other.name;
    return fPath == other.fPath;
}

void entry_ref::UpdateName()
{
    // The leaf is the tail of fPath, so it shares the string's closing zero. For "/tmp/note" the
    // size is 9 and the leaf's is 4, which puts name at offset 5. Any change to fPath has to be
    // followed by this call.
    name = fPath.data() + (fPath.size() - storage_path::Leaf(fPath).size());
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    BPath resolved(path, nullptr, true);
    // A path that fails to resolve leaves *ref as it was.
    if (resolved.InitCheck() != B_OK)
        return resolved.InitCheck();
    return ref->set_path(resolved.Path());
}

// BEntry

namespace {

constexpr int kMaxLinkHops = 40;  // as Linux in one lookup

// Follows path while it is a link; the result is the final target's path.
status_t FollowLinks(std::string* path)
{
    for (int hops = 0;; hops++) {
        struct stat st;
        if (lstat(path->c_str(), &st) != 0) {
            // A missing name is fine for the entry asked for, not for a link's target.
            if (errno == ENOENT && hops == 0)
                return B_OK;
            return errno;
        }
        if (!S_ISLNK(st.st_mode))
            return B_OK;
        // Tested after the link check, so 40 links may be followed and the path reached by the
        // last may be a plain file. A 41st link gives B_LINK_LIMIT, which also ends a loop of
        // links.
        if (hops == kMaxLinkHops)
            return B_LINK_LIMIT;
        std::string target;
        if (status_t status = storage_path::ReadLink(*path, st.st_size, &target); status != B_OK)
            return status;
        if (target.empty())
            return B_ENTRY_NOT_FOUND;
        std::string next;
        if (target[0] == '/') {
            next = std::move(target);
        } else {
            // A relative target counts from the folder that holds the link: "b/c" read from the
            // link "/a/x" leads to "/a/b/c".
            std::string folder;
            storage_path::Parent(*path, &folder);
            next = storage_path::Join(folder, target);
        }
        storage_path::DropTrailingSlashes(&next);
        if (status_t status = storage_path::Normalize(next, path); status != B_OK)
            return status;
    }
}

}  // namespace

BEntry::BEntry() : fStatus(B_NO_INIT) { }

BEntry::BEntry(const char* path, bool traverse) : fStatus(B_NO_INIT)
{
    SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse) : fStatus(B_NO_INIT)
{
    SetTo(ref, traverse);
}

BEntry::BEntry(const BEntry& other) = default;
BEntry& BEntry::operator=(const BEntry& other) = default;
BEntry::~BEntry() = default;

status_t BEntry::SetTo(const char* path, bool traverse)
{
    std::string text;
    status_t status = storage_path::Absolute(path, &text);
    if (status == B_OK) {
        storage_path::DropTrailingSlashes(&text);
        std::string resolved;
        status = storage_path::Normalize(text, &resolved);
        text = std::move(resolved);
    }
    if (status == B_OK) {
        if (traverse) {
            status = FollowLinks(&text);
        } else {
            // A name that isn't there yet is accepted, so an entry can stand for a file still to
            // be created. Other failures, such as a folder that may not be searched, become the
            // entry's status.
            struct stat st;
            if (lstat(text.c_str(), &st) != 0 && errno != ENOENT)
                status = errno;
        }
    }
    if (status != B_OK) {
        fPath.clear();
        return fStatus = status;
    }
    SetResolved(std::move(text));
    return B_OK;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
    if (ref == nullptr || ref->path() == nullptr) {
        fPath.clear();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(ref->path(), traverse);
}

void BEntry::Unset()
{
    fPath.clear();
    fStatus = B_NO_INIT;
}

status_t BEntry::InitCheck() const
{
    return fStatus;
}

bool BEntry::Exists() const
{
    // lstat looks at the entry itself, so a link whose target is missing still exists.
    struct stat st;
    return fStatus == B_OK && lstat(fPath.c_str(), &st) == 0;
}

status_t BEntry::GetPath(BPath* path) const
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    return path->SetTo(fPath.c_str());
}

status_t BEntry::GetStat(struct stat* st) const
{
    if (st == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    return lstat(fPath.c_str(), st) == 0 ? B_OK : errno;
}

status_t BEntry::GetName(char* buffer) const
{
    if (buffer == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    std::string_view leaf = storage_path::Leaf(fPath);
    // The buffer must hold B_FILE_NAME_LENGTH bytes. A leaf of just that length is refused, since
    // the closing zero would no longer fit.
    if (leaf.size() >= B_FILE_NAME_LENGTH)
        return B_NAME_TOO_LONG;
    std::memcpy(buffer, leaf.data(), leaf.size());
    buffer[leaf.size()] = '\0';
    return B_OK;
}

status_t BEntry::GetRef(entry_ref* ref) const
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    return ref->set_path(fPath.c_str());
}

status_t BEntry::GetParent(BEntry* parent) const
{
    if (parent == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    std::string text;
    if (!storage_path::Parent(fPath, &text))
        return B_ENTRY_NOT_FOUND;
    // Set without a look at the disk. The parent's path is a string of its own by now, so an entry
    // may be passed as its own parent.
    parent->SetResolved(std::move(text));
    return B_OK;
}

namespace {

bool HasType(const std::string& path, mode_t type)
{
    struct stat st;
    // Types are values within S_IFMT, not single bits: a link's 0120000 contains a regular file's
    // 0100000, so a bit test would confuse them. A link to a folder counts as a link here, unless
    // the entry was set with traverse.
    return lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

}  // namespace

bool BEntry::IsFile() const
{
    return fStatus == B_OK && HasType(fPath, S_IFREG);
}

bool BEntry::IsDirectory() const
{
    return fStatus == B_OK && HasType(fPath, S_IFDIR);
}

bool BEntry::IsSymLink() const
{
    return fStatus == B_OK && HasType(fPath, S_IFLNK);
}

const char* BEntry::Path() const
{
    return fStatus == B_OK ? fPath.c_str() : nullptr;
}

bool BEntry::operator==(const BEntry& other) const
{
    // Two entries without a valid path are equal whatever their errors; one valid and one invalid
    // entry differ.
    if (fStatus != B_OK || other.fStatus != B_OK)
        return fStatus != B_OK && other.fStatus != B_OK;
    return fPath == other.fPath;
}

void BEntry::SetResolved(std::string path)
{
    fPath = std::move(path);
    fStatus = B_OK;
}
