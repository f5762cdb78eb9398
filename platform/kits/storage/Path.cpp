/*
 * Holds an absolute path as text together with a status, and hands the text out only while that
 * status is B_OK. The setters, constructors and Append() lead to SetTo(), which makes the path
 * absolute, joins the leaf and normalizes on request, using the storage_path helpers. Only
 * normalizing, or fetching a path from an entry, looks further than the text and the current
 * directory.
 */
#include "Path.h"

#include <cstring>

#include "Entry.h"
#include "PathText.h"

BPath::BPath() : fStatus(B_NO_INIT) { }

BPath::BPath(const char* dir, const char* leaf, bool normalize) : fStatus(B_NO_INIT)
{
    SetTo(dir, leaf, normalize);
}

BPath::BPath(const BPath& other) = default;

BPath::BPath(const BEntry* entry) : fStatus(B_NO_INIT)
{
    SetTo(entry);
}

BPath::BPath(const entry_ref* ref) : fStatus(B_NO_INIT)
{
    SetTo(ref);
}

BPath::~BPath() = default;

BPath& BPath::operator=(const BPath& other) = default;

BPath& BPath::operator=(const char* path)
{
    SetTo(path);
    return *this;
}

status_t BPath::InitCheck() const
{
    return fStatus;
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
    // An absolute path taken as it is goes into the text held already, in its
    // room: a walk that sets one path per entry makes no new string each time.
    if (path != nullptr && path[0] == '/' && (leaf == nullptr || leaf[0] == '\0') && !normalize) {
        fPath.assign(path);
        storage_path::DropTrailingSlashes(&fPath);
        fStatus = B_OK;
        return B_OK;
    }
    std::string text;
    status_t status = storage_path::Absolute(path, &text);
    // A leaf must be relative; an absolute one is refused rather than replacing the path.
    if (status == B_OK && leaf != nullptr && leaf[0] == '/')
        status = B_BAD_VALUE;
    if (status == B_OK) {
        if (leaf != nullptr && leaf[0] != '\0') {
            // Join() looks only at the last character, so several slashes would stay: "/a//" with
            // "b/" becomes "/a", then "/a/b/", and "/a/b" after the drop below.
            storage_path::DropTrailingSlashes(&text);
            text = storage_path::Join(text, leaf);
        }
        storage_path::DropTrailingSlashes(&text);
        if (normalize) {
            std::string normalized;
            status = storage_path::Normalize(text, &normalized);
            text = std::move(normalized);
        }
    }
    if (status != B_OK) {
        // A failed set leaves no old path behind.
        fPath.clear();
        fStatus = status;
        return status;
    }
    fPath = std::move(text);
    fStatus = B_OK;
    return B_OK;
}

status_t BPath::SetTo(const BEntry* entry)
{
    if (entry == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    // GetPath() fills this object itself; only a failure is left to record here.
    status_t status = entry->GetPath(this);
    if (status != B_OK) {
        fPath.clear();
        fStatus = status;
    }
    return status;
}

status_t BPath::SetTo(const entry_ref* ref)
{
    if (ref == nullptr || ref->path() == nullptr) {
        fPath.clear();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(ref->path());
}

// On failure the earlier path is lost, as with any failed SetTo(). With normalize, an empty path
// still normalizes what is held.
status_t BPath::Append(const char* path, bool normalize)
{
    if (fStatus != B_OK)
        return fStatus;
    if ((path == nullptr || path[0] == '\0') && !normalize)
        return B_OK;
    std::string base = fPath;
    return SetTo(base.c_str(), path, normalize);
}

void BPath::Unset()
{
    fPath.clear();
    fStatus = B_NO_INIT;
}

const char* BPath::Path() const
{
    return fStatus == B_OK ? fPath.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
    if (fStatus != B_OK)
        return nullptr;
    // Points into fPath, so it holds only until the path changes. For "/a/bc" the offset is 5 - 2
    // = 3; for "/" it is 1, the empty string at the end.
    return fPath.c_str() + (fPath.size() - storage_path::Leaf(fPath).size());
}

status_t BPath::GetParent(BPath* parent) const
{
    if (parent == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    // Built apart from both objects, so parent may be this one, and it stays unchanged when there
    // is no parent.
    std::string text;
    if (!storage_path::Parent(fPath, &text))
        return B_ENTRY_NOT_FOUND;
    parent->fPath = std::move(text);
    parent->fStatus = B_OK;
    return B_OK;
}

bool BPath::operator==(const BPath& other) const
{
    return *this == other.Path();
}

bool BPath::operator==(const char* path) const
{
    const char* mine = Path();
    // An unset path equals nullptr, and therefore another unset path.
    if (mine == nullptr || path == nullptr)
        return mine == path;
    return std::strcmp(mine, path) == 0;
}
