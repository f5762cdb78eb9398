#pragma once
// One folder of the import walk read ahead of the walk's turn: opened below
// its parent's descriptor without following a link, listed in the order
// BDirectory hands the names out, and for its first entries their lstat and
// what the handler read of each plain file. The walk takes the result when
// it enters the folder and shows everything itself; the reads show nothing.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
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

// A folder's listing: every name with the type the folder keeps for it, and
// how the listing ended (B_ENTRY_NOT_FOUND after the last name, or the
// failure that cut it short). No path per name: a deep folder's paths are
// long, and only the walk's own turn at an entry needs one.
struct FolderListing {
    std::string folderPath;  // the real path of the folder listed
    std::vector<std::string> names;
    std::vector<unsigned char> types;
    status_t end = B_ENTRY_NOT_FOUND;
};

// One listed entry, with its lstat and, for a plain file, what the handler
// read of it. Its name is that of the listing that holds it, read in place.
// A plain file the listing's type tells of has no lstat of its own (only
// its st_mode is set) while its read opens it: the open is the look at it.
struct ListedEntry {
    const char* name = nullptr;
    bool looked = true;  // statResult and status are the entry's lstat
    status_t statResult = B_OK;
    struct stat status { };
    std::unique_ptr<BookmarkRead> read;
};

class FolderAhead;

// How many pieces (folders, further chunks of a folder) are read ahead of the
// walk at once, shared by the walk and the workers that hand out the
// subfolders they found. Close() ends the workers' handing out, before the
// walk lets go of its pieces and the pool is joined.
class AheadBound {
public:
    explicit AheadBound(size_t limit) : fLimit(limit) { }

    // Counts one piece more and runs `handOut` (which gives it to the pool),
    // if there is room and the walk is not closing; under the bound's lock, so
    // that no piece reaches the pool once Close() has returned.
    template <class HandOut>
    bool TryAdd(HandOut&& handOut)
    {
        std::lock_guard lock(fMutex);
        if (fClosed || fCount >= fLimit)
            return false;
        fCount++;
        handOut();
        return true;
    }
    // The same whatever the room: for the piece the walk waits for next.
    template <class HandOut>
    void Add(HandOut&& handOut)
    {
        std::lock_guard lock(fMutex);
        fCount++;
        handOut();
    }
    void Remove(size_t count = 1);
    void Close();

private:
    std::mutex fMutex;
    size_t fCount = 0;
    const size_t fLimit;
    bool fClosed = false;
};

// A subfolder handed to a worker, by its place in its parent's listing.
struct SubfolderAhead {
    size_t index;
    std::shared_ptr<FolderAhead> ahead;
};

// Subfolders handed out, in the listing's order; those still held when the
// list goes are dropped.
class SubfoldersAhead : public std::deque<SubfolderAhead> {
public:
    SubfoldersAhead() = default;
    SubfoldersAhead(SubfoldersAhead&& other) noexcept;
    SubfoldersAhead& operator=(SubfoldersAhead&& other) noexcept;
    ~SubfoldersAhead();

    void DropAll();
};

// A folder opened and listed, with its first entries read.
struct FolderRead {
    std::shared_ptr<BDirectory> folder;
    status_t openStatus = B_OK;
    struct stat status { };  // of the open folder
    std::shared_ptr<const FolderListing> listing;
    std::vector<ListedEntry> first;  // the listing's entries [0, first.size())
    // The subfolders among `first` the worker handed out itself, and where in
    // `first` it stopped looking for them.
    SubfoldersAhead subfolders;
    size_t considered = 0;
};

// `name` below the folder at `folderPath`, into `path` (its room reused), as
// the folder's listing would have joined them.
void JoinEntryPath(const std::string& folderPath, const char* name, std::string* path);

// Reads the whole listing of the open folder.
std::shared_ptr<const FolderListing> ListFolder(BDirectory& folder);

// The lstat (relative to the folder) of the listing's entries [begin, end),
// and the handler's ReadBookmark of each plain file among them.
std::vector<ListedEntry> ReadEntries(const BDirectory& folder, const FolderListing& listing,
    size_t begin, size_t end, const ImportExportHandler& handler);

// Opens `name` below `parent`, lists it and reads its first `count` entries:
// their lstat, then (after `listed`, when given, has seen them) their files.
FolderRead ReadFolder(const BDirectory& parent, const char* name, size_t count,
    const ImportExportHandler& handler, const std::function<void(FolderRead&)>& listed = nullptr);

// Where a folder comes in the walk: the places of it and of the folders above
// it in their parents' listings, from the top. The walk goes through the
// folders in the order of their keys (a folder's own before all below it).
using WalkKey = std::vector<uint32>;

// The reads handed out and not yet begun: one pool task for each, and each
// task makes the one the walk reaches first, whichever that is by then. So
// the pool's order of tasks (first in, first out) does not hold up a folder
// the walk needs next behind ones it needs later.
class AheadQueue {
public:
    void Add(TaskPool& pool, std::shared_ptr<FolderAhead> ahead);

private:
    void ReadFirst();

    struct Later {
        bool operator()(
            const std::shared_ptr<FolderAhead>& a, const std::shared_ptr<FolderAhead>& b) const;
    };
    std::mutex fMutex;
    std::vector<std::shared_ptr<FolderAhead>> fWaiting;  // a heap, first in the walk on top
};

// What every read ahead of one walk shares: the pool, the bound on reading
// ahead, the queue, the handler, and how many entries a read takes at first.
struct AheadContext {
    TaskPool& pool;
    AheadBound& bound;
    AheadQueue& queue;
    const ImportExportHandler& handler;
    size_t count;
};

// A ReadFolder run on a pool's worker. The parent is held until the read is
// done, so no read outlives the descriptor it opens below. The worker then
// hands out the subfolders it found, as far as the bound has room, so that
// the folders below are read ahead of the walk. The piece counts in the
// bound (the caller has added it) until it is taken or dropped.
class FolderAhead {
public:
    static std::shared_ptr<FolderAhead> Start(const AheadContext& context,
        std::shared_ptr<const BDirectory> parent, std::string name, WalkKey key);

    // Waits for the read and hands it over; once only. A read no worker has
    // begun yet is made here and then, rather than waited for.
    FolderRead Take();
    // The read is not wanted after all: not made if not begun, and let go
    // (its folder closed, its subfolders dropped) as soon as it is done.
    void Drop();

    const WalkKey& Key() const { return fKey; }

private:
    friend class AheadQueue;

    FolderAhead(const AheadContext& context, std::shared_ptr<const BDirectory> parent,
        std::string name, WalkKey key);
    // Makes the read, if no one has begun it and it is still wanted.
    void Read();
    // Removes this piece from the bound, once.
    void Release();

    const AheadContext fContext;
    std::shared_ptr<const BDirectory> fParent;
    const std::string fName;
    const WalkKey fKey;
    std::mutex fMutex;
    std::condition_variable fDone;
    bool fBegun = false;
    bool fFinished = false;
    std::atomic<bool> fFinishedSeen { false };  // fFinished, for a poll without the lock
    bool fDropped = false;
    bool fReleased = false;
    FolderRead fRead;
};
