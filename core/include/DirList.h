#pragma once
// The folders the import walk has entered, so that a folder reached again
// through a symbolic link is not walked a second time.

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <List.h>
#include <SupportDefs.h>

struct DirListItem {
    DirListItem(const char* path, uint32 level);

    // True if this item records exactly the folder `path` (of `length` bytes, hashed to `hash`).
    bool Matches(const char* path, size_t length, uint64 hash) const;

    char path[256];  // the folder's path, cut to 255 bytes when longer
    uint32 level;    // the walk's depth when it entered the folder
    size_t length;   // the whole path's length in bytes
    uint64 hash;     // of the whole path: most comparisons end here
    // The whole path, kept only when `path` cannot hold it and one system call
    // could still take it; a longer one names no folder by itself, and such a
    // folder is known by its identity alone.
    std::string longPath;
};

class DirList : public BList {
public:
    DirList();
    ~DirList() override;

    DirList(const DirList&) = delete;
    DirList& operator=(const DirList&) = delete;

    // Appends an item for the folder. Items added this way are also indexed
    // by their paths' hashes for HasPath; change the list only through
    // AddPath and Empty, or HasPath falls back to reading every item.
    void AddPath(const char* path, uint32 level);
    bool HasPath(const char* path) const;
    // The same for a folder known also by its device and inode, which
    // HasFolder() finds at once, whatever path it was reached by.
    void AddFolder(const char* path, uint32 level, dev_t device, ino_t inode);
    bool HasFolder(dev_t device, ino_t inode) const;
    // Destroys every item once; `depth` keeps its value.
    void Empty();

    uint32 depth = 0;  // folders entered and not yet left

private:
    bool IndexIsCurrent() const;

    struct FolderHash {
        size_t operator()(const std::pair<dev_t, ino_t>& folder) const
        {
            return std::hash<ino_t>()(folder.second) * 31 + std::hash<dev_t>()(folder.first);
        }
    };

    // Each indexed item's place in the list, under its path's hash.
    std::unordered_multimap<uint64, int32> fByHash;
    const DirListItem* fLastIndexed = nullptr;
    std::unordered_set<std::pair<dev_t, ino_t>, FolderHash> fFolders;
};

// The current list; a handler's constructor replaces it with a new, empty one.
extern DirList* directoryList;

uint64 dir_list_hash(const char* path, size_t length);
