#pragma once
// The folders the import walk has entered, so that a folder reached again
// through a symbolic link is not walked a second time.

#include <cstddef>
#include <string>
#include <vector>

#include <List.h>
#include <SupportDefs.h>

struct DirListItem {
    DirListItem(const char* path, uint32 level);

    // True if this item records exactly the folder `path` (of `length` bytes, hashed to `hash`).
    bool Matches(const char* path, size_t length, uint64 hash) const;

    char path[256];        // the folder's path, cut to 255 bytes when longer
    uint32 level;          // the walk's depth when it entered the folder
    size_t length;         // the whole path's length in bytes
    uint64 hash;           // of the whole path: most comparisons end here
    std::string longPath;  // the whole path, kept only when `path` cannot hold it
};

class DirList : public BList {
public:
    DirList();
    ~DirList() override;

    DirList(const DirList&) = delete;
    DirList& operator=(const DirList&) = delete;

    // Appends an item for the folder. Items added this way are also indexed
    // for HasPath in one contiguous array; change the list only through
    // AddPath and Empty, or HasPath falls back to reading every item.
    void AddPath(const char* path, uint32 level);
    bool HasPath(const char* path) const;
    // Destroys every item once; `depth` keeps its value.
    void Empty();

    uint32 depth = 0;  // folders entered and not yet left

private:
    struct Key {
        uint64 hash;
        size_t length;
    };

    bool IndexIsCurrent() const;

    std::vector<Key> fKeys;              // fKeys[i] describes item i
    const DirListItem* fLastIndexed = nullptr;
};

// The current list; a handler's constructor replaces it with a new, empty one.
extern DirList* directoryList;

uint64 dir_list_hash(const char* path, size_t length);
