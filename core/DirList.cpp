#include "DirList.h"

#include <climits>
#include <cstring>

#include "NameCut.h"

DirList* directoryList = nullptr;

// FNV-1a over eight bytes at a time: cheap on the long paths of a deep tree,
// and good enough to tell sibling folders apart without a full comparison.
uint64 dir_list_hash(const char* path, size_t length)
{
    uint64 hash = 14695981039346656037ull;
    size_t i = 0;
    for (; i + sizeof(uint64) <= length; i += sizeof(uint64)) {
        uint64 word;
        std::memcpy(&word, path + i, sizeof(word));
        hash = (hash ^ word) * 1099511628211ull;
        hash ^= hash >> 29;
    }
    for (; i < length; i++) {
        hash ^= static_cast<unsigned char>(path[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

DirListItem::DirListItem(const char* path_, uint32 level_)
    : level(level_)
    , length(std::strlen(path_))
    // A path too long for one system call matches no other: its hash is never asked for.
    , hash(length < PATH_MAX ? dir_list_hash(path_, length) : 0)
{
    const size_t kept = utf8_cut_length(path_, sizeof(path) - 1);
    std::memcpy(path, path_, kept);
    std::memset(path + kept, 0, sizeof(path) - kept);
    if (length >= sizeof(path) && length < PATH_MAX)
        longPath.assign(path_, length);
}

bool DirListItem::Matches(const char* other, size_t otherLength, uint64 otherHash) const
{
    if (hash != otherHash || length != otherLength || length >= PATH_MAX)
        return false;
    const char* whole = length >= sizeof(path) ? longPath.data() : path;
    return std::memcmp(whole, other, length) == 0;
}

DirList::DirList() : BList(20) { }

DirList::~DirList()
{
    Empty();
}

void DirList::AddPath(const char* path, uint32 level)
{
    DirListItem* item = new DirListItem(path, level);
    const bool indexed = IndexIsCurrent();
    AddItem(item);
    if (indexed) {
        fByHash.emplace(item->hash, CountItems() - 1);
        fLastIndexed = item;
    }
}

void DirList::AddFolder(const char* path, uint32 level, dev_t device, ino_t inode)
{
    AddPath(path, level);
    fFolders.emplace(device, inode);
}

bool DirList::HasFolder(dev_t device, ino_t inode) const
{
    return fFolders.count({ device, inode }) != 0;
}

bool DirList::IndexIsCurrent() const
{
    return fByHash.size() == static_cast<size_t>(CountItems())
        && (fByHash.empty() || LastItem() == fLastIndexed);
}

// Through the index, where only the folders of the same hash are compared:
// the walk asks once for every folder it enters. A list changed behind the
// index is read item by item.
bool DirList::HasPath(const char* path) const
{
    const size_t length = std::strlen(path);
    // Such a folder is known by its identity alone (see DirListItem).
    if (length >= PATH_MAX)
        return false;
    const uint64 hash = dir_list_hash(path, length);
    if (IndexIsCurrent()) {
        const auto [first, last] = fByHash.equal_range(hash);
        for (auto i = first; i != last; ++i) {
            if (static_cast<const DirListItem*>(ItemAt(i->second))->Matches(path, length, hash))
                return true;
        }
        return false;
    }
    const int32 count = CountItems();
    for (int32 i = 0; i < count; i++) {
        if (static_cast<const DirListItem*>(ItemAt(i))->Matches(path, length, hash))
            return true;
    }
    return false;
}

void DirList::Empty()
{
    const int32 count = CountItems();
    for (int32 i = 0; i < count; i++)
        delete static_cast<DirListItem*>(ItemAt(i));
    MakeEmpty();
    fByHash.clear();
    fFolders.clear();
    fLastIndexed = nullptr;
}
