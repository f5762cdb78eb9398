#pragma once
// One folder of the import walk read ahead of the walk's turn: opened below
// its parent's descriptor without following a link, listed in the order
// BDirectory hands the names out, and for its first entries their lstat and
// what the handler read of each plain file. The walk takes the result when
// it enters the folder and shows everything itself; the reads show nothing.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <Errors.h>
#include <SupportDefs.h>

class BDirectory;
class ImportExportHandler;
class TaskPool;
struct BookmarkRead;

// A folder's listing: every name with its path, and how the listing ended
// (B_ENTRY_NOT_FOUND after the last name, or the failure that cut it short).
struct FolderListing {
    struct Name {
        std::string name;
        std::string path;
    };
    std::vector<Name> names;
    status_t end = B_ENTRY_NOT_FOUND;
};

// One listed entry, with its lstat and, for a plain file, what the handler read of it.
struct ListedEntry {
    std::string name;
    std::string path;
    status_t statResult = B_OK;
    struct stat status {};
    std::unique_ptr<BookmarkRead> read;
};

// A folder opened and listed, with its first entries read.
struct FolderRead {
    std::shared_ptr<BDirectory> folder;
    status_t openStatus = B_OK;
    struct stat status {};  // of the open folder
    std::shared_ptr<const FolderListing> listing;
    std::vector<ListedEntry> first;  // the listing's entries [0, first.size())
};

// Reads the whole listing of the open folder.
std::shared_ptr<const FolderListing> ListFolder(BDirectory& folder);

// The lstat (relative to the folder) of the listing's entries [begin, end),
// and the handler's ReadBookmark of each plain file among them.
std::vector<ListedEntry> ReadEntries(const BDirectory& folder, const FolderListing& listing,
    size_t begin, size_t end, const ImportExportHandler& handler);

// Opens `name` below `parent`, lists it and reads its first `count` entries.
FolderRead ReadFolder(const BDirectory& parent, const char* name, size_t count,
    const ImportExportHandler& handler);

// A ReadFolder run on a pool's worker. The parent is held until the read is
// done, so no read outlives the descriptor it opens below.
class FolderAhead {
public:
    static std::shared_ptr<FolderAhead> Start(TaskPool& pool,
        std::shared_ptr<const BDirectory> parent, std::string name, size_t count,
        const ImportExportHandler& handler);

    // Waits for the read and hands it over; once only.
    FolderRead Take();
    // The read is not wanted after all: not made if not begun, and let go
    // (its folder closed) as soon as it is done.
    void Drop();

private:
    std::mutex fMutex;
    std::condition_variable fDone;
    bool fFinished = false;
    bool fDropped = false;
    FolderRead fRead;
};
