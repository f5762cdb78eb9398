// The export walk: folders are made in record order on the walking thread
// (with workers, a folder whose name nothing before it in its parent could
// meet is made ahead of its turn on a worker, as if at its turn), each
// folder's bookmarks are named in record order (with workers, by one worker
// at a time, their files written beforehand by any; without, here at their
// turn), and every record's outcome is told and counted in record order. The
// first failure whose cause is the destination's file system as a whole is
// told once, and nothing is tried after it.

#include <atomic>
#include <climits>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include <Directory.h>
#include <Path.h>

#include "Bookmark.h"
#include "BookmarkHandler.h"
#include "ExportNames.h"
#include "FolderWalks.h"
#include "ImportExportHandler.h"
#include "OrderedTasks.h"
#include "PendingNames.h"
#include "TaskPool.h"

namespace {

// Batches handed out ahead of the telling; each holds part of one folder's
// run of bookmarks, at most kBatchRows of them, so that a folder of many
// bookmarks has its files written on several workers at once (a batch holds
// its files open until they are named). Smaller folders keep one worker
// each: their batches would wait for each other's naming.
constexpr size_t kWriteAhead = 64;
constexpr size_t kBatchRows = 1024;
// Folders made ahead of their turn and not yet reached by the walk, each held
// open until then.
constexpr size_t kFoldersAhead = 32;

// The batches of one run of bookmarks in one folder name their files one
// after the other, in the order they were handed out, whichever worker runs
// them. A batch waits only for batches handed out before it, which the pool
// started first, so the wait always ends; when the walk is left early, the
// waits end at once.
class NamingTurns {
public:
    // Blocks until batch `number` of the run may name its bookmarks; false
    // when the walk was left meanwhile.
    bool Await(int64 number)
    {
        std::unique_lock lock(fMutex);
        fTurn.wait(lock, [&] { return fNext == number || fAbandoned; });
        return !fAbandoned;
    }
    // The batch that had its turn is done: the next one's turn.
    void Pass()
    {
        {
            std::lock_guard lock(fMutex);
            fNext++;
        }
        fTurn.notify_all();
    }
    void Abandon()
    {
        {
            std::lock_guard lock(fMutex);
            fAbandoned = true;
        }
        fTurn.notify_all();
    }

private:
    std::mutex fMutex;
    std::condition_variable fTurn;
    int64 fNext = 0;
    bool fAbandoned = false;
};

// One folder the walk writes into. Shared with the batches that write into
// it, which may still be at work after the walk has left the folder.
struct Folder {
    std::shared_ptr<BDirectory> folder;  // null for the destination, which the caller owns
    BDirectory* open = nullptr;          // where to write; null when missing
    std::string path;                    // as the walk's path names it
    status_t failure = B_OK;
    // The folder on disk, as its making found it; unknown (not open) when zero.
    std::pair<dev_t, ino_t> identity { 0, 0 };
    // On the destination's own file system, whose failures end the export;
    // one mounted inside it fails on its own.
    bool onDestination = false;
    std::unique_ptr<ExportFolderNames> names;
    // The last batch that writes into it, by its number; -1 for none.
    int64 lastBatch = -1;
    // The names of its latest run of bookmarks, the only one that may still be
    // in writing: an earlier run is waited for before the next is gathered.
    PendingNames writing;
    // The naming turns of that run's batches, and how many it handed out.
    std::shared_ptr<NamingTurns> turns;
    int64 batchesInRun = 0;
};

// A folder on disk, which two records may both lead to.
using FolderIdentity = std::pair<dev_t, ino_t>;

// One record's turn: its progress, then what it found.
struct Row {
    explicit Row(int32 at) : index(at) { }

    enum class What { Skipped, Folder, Bookmark };

    int32 index;
    What what = What::Skipped;
    bool write = false;  // a bookmark still to be written into the batch's folder
    bool done = false;   // its outcome is what was done; else it was never tried
    bool stops = false;  // its failure is the destination's as a whole
    const Bookmark* record = nullptr;
    std::string name;  // of a bookmark, in its folder
    std::unique_ptr<PreparedBookmark> prepared;
    ExportOutcome outcome;
};

using Rows = std::vector<Row>;

// Whether the outcome of a record made in `folder` ends the export.
bool Stops(const ExportOutcome& outcome, const Folder& folder)
{
    return folder.onDestination && outcome.kind == ExportKind::Failed && !outcome.entryAlone
        && is_destination_wide_failure(outcome.failure);
}

// Records up to the first whose failure ends the export are all tried; later
// ones that a worker reached first may have been written meanwhile.
void StopAt(std::atomic<int32>* stopAt, int32 index)
{
    int32 current = stopAt->load(std::memory_order_relaxed);
    while (index < current
        && !stopAt->compare_exchange_weak(current, index, std::memory_order_relaxed)) {
    }
}

bool Stopped(const std::atomic<int32>* stopAt, int32 index)
{
    return index > stopAt->load(std::memory_order_relaxed);
}

// Writes a batch's bookmarks into its folder, in record order, as far as
// the export has not stopped before them (here or on another thread). On a
// worker (with `turns`), what no name hangs on is written first, and the
// naming waits for the run's batch before, number `turn` - 1.
void WriteRows(Rows& rows, const Folder& folder, const ImportExportHandler* writer,
    std::atomic<int32>* stopAt, NamingTurns* turns = nullptr, int64 turn = 0)
{
    if (turns != nullptr) {
        for (Row& row : rows) {
            if (row.write && !Stopped(stopAt, row.index))
                row.prepared = writer->PrepareBookmark(folder.open, *row.record);
        }
        if (!turns->Await(turn))
            return;
    }
    for (Row& row : rows) {
        if (!row.write || Stopped(stopAt, row.index))
            continue;
        const BPath at(folder.path.c_str(), row.name.c_str(), false);
        row.outcome = writer->WriteBookmark(
            folder.open, B_OK, at, *row.record, folder.names.get(), row.prepared.get());
        row.done = true;
        row.stops = Stops(row.outcome, folder);
        if (row.stops)
            StopAt(stopAt, row.index);
    }
    if (turns != nullptr)
        turns->Pass();
    // Closed after the turn, which the next batch waits for, and here, not
    // where the rows are told.
    for (Row& row : rows)
        row.prepared.reset();
}

// Where a folder lies: its file system, and the mount of it.
struct Place {
    dev_t device = 0;
    uint64 mount = 0;
    bool known = false;

    bool operator==(const Place&) const = default;
};

Place PlaceOf(const BDirectory* folder, FolderIdentity* identity)
{
    Place place;
    struct stat status;
    if (folder == nullptr || folder->GetStat(&status) != B_OK)
        return place;
    place.device = status.st_dev;
    *identity = { status.st_dev, status.st_ino };
    // Without mount ids, the file system alone.
    if (folder->GetMountId(&place.mount) != B_OK)
        place.mount = 0;
    place.known = true;
    return place;
}

// A folder made ahead of its turn, on a worker, with what making it gave,
// which the walk takes at its turn as if it had made it then. Only a folder
// that no selected entry before it in its parent may meet (PendingNames'
// rule) is made so: what its making gives hangs on nothing the export does
// before it there. It is made once its parent is: a folder made ahead starts
// those of its own folders that wait for it.
struct FolderAhead {
    // Pending until a worker or the walk takes it; Done once a worker made it
    // or the walk, having taken it, made it at its turn.
    enum State { kPending, kTaken, kDone };

    FolderAhead(int32 at, const Bookmark* folder, std::string leaf)
        : index(at), record(folder), name(std::move(leaf))
    {
    }

    const int32 index;
    const Bookmark* const record;
    const std::string name;  // as make_export_name gives it
    std::atomic<int> state { kPending };
    bool tried = false;  // made on a worker (not left for a stop)

    // Set before it is handed to a worker, then the worker's; read by the
    // walk once it is Done.
    std::shared_ptr<BDirectory> parent;
    BPath path;  // where it is made; the name it took once made
    ExportOutcome outcome;
    std::shared_ptr<BDirectory> made;
    Place place;
    FolderIdentity identity { 0, 0 };

    // Its own folders made ahead that wait for it to be made.
    std::mutex mutex;
    std::vector<std::shared_ptr<FolderAhead>> waiting;

    void AwaitDone() const
    {
        for (int now = state.load(); now != kDone; now = state.load())
            state.wait(now);
    }
};

// The folders to be made ahead, to be made before anything else: a worker
// takes them before it writes a batch of bookmarks, the walk before it
// waits for a batch, and each one handed out also gets a task of its own,
// for an idle worker.
class FoldersAheadWork : public std::enable_shared_from_this<FoldersAheadWork> {
public:
    FoldersAheadWork(ImportExportHandler* handler, TaskPool* pool, std::atomic<int32>* stopAt)
        : fHandler(handler), fPool(pool), fStopAt(stopAt)
    {
    }

    // Hands out `ahead`, whose parent is open at `parent` and named `parentPath`.
    void Start(const std::shared_ptr<FolderAhead>& ahead, std::shared_ptr<BDirectory> parent,
        const char* parentPath)
    {
        ahead->parent = std::move(parent);
        ahead->path.SetTo(parentPath);
        ahead->path.Append(ahead->name.c_str(), false);
        fHandler->NameExportEntry(&ahead->path);
        {
            std::lock_guard lock(fMutex);
            fQueue.push_back(ahead);
        }
        fPool->Run([work = shared_from_this()] { work->MakeAll(); });
    }

    // Makes the folders handed out and not yet taken, first to last.
    void MakeAll()
    {
        for (;;) {
            std::shared_ptr<FolderAhead> ahead;
            {
                std::lock_guard lock(fMutex);
                if (fQueue.empty())
                    return;
                ahead = std::move(fQueue.front());
                fQueue.pop_front();
            }
            int expected = FolderAhead::kPending;
            if (!ahead->state.compare_exchange_strong(expected, FolderAhead::kTaken))
                continue;  // the walk took it
            // A folder after the failure that stops the export is not tried.
            if (!Stopped(fStopAt, ahead->index)) {
                std::unique_ptr<BDirectory> made;
                ahead->outcome = fHandler->MakeFolder(
                    ahead->parent.get(), B_OK, &ahead->path, *ahead->record, &made);
                ahead->made = std::move(made);
                ahead->place = PlaceOf(ahead->made.get(), &ahead->identity);
                ahead->tried = true;
            }
            ahead->parent.reset();
            Finish(*ahead);
        }
    }

    // Hands out the folders that waited for `ahead`, made now under its
    // path, and marks it done. Under its lock, so that one waiting from now
    // on is handed out at once; before it is done, so that the pool is
    // handed nothing once every folder ahead is done and the walk may end.
    void Finish(FolderAhead& ahead)
    {
        std::lock_guard lock(ahead.mutex);
        if (ahead.made != nullptr) {
            for (const std::shared_ptr<FolderAhead>& below : ahead.waiting)
                Start(below, ahead.made, ahead.path.Path());
        }
        // Otherwise they stay pending, and the walk makes them at their turn.
        ahead.waiting.clear();
        ahead.state.store(FolderAhead::kDone);
        ahead.state.notify_all();
    }

private:
    ImportExportHandler* const fHandler;
    TaskPool* const fPool;
    std::atomic<int32>* const fStopAt;
    std::mutex fMutex;
    std::deque<std::shared_ptr<FolderAhead>> fQueue;
};

// Which folders may be made ahead: for each folder (by record index, the
// destination by the record count) the first one straight inside it, and
// for each such one the next in the same folder. Records go where the walk
// puts them (an entry of an unselected folder into the folder above).
struct FoldersAheadMap {
    std::vector<int32> first;
    std::vector<int32> next;
};

FoldersAheadMap FindFoldersAhead(const ImportExportHandler& handler, int32 count)
{
    FoldersAheadMap map;
    map.first.assign(static_cast<size_t>(count) + 1, -1);
    map.next.assign(static_cast<size_t>(count), -1);
    // Where each selected record goes (-1: unselected), and the last folder going into each.
    std::vector<int32> into(static_cast<size_t>(count), -1);
    std::vector<int32> lastFolderIn(static_cast<size_t>(count) + 1, -1);
    std::vector<int32> open;
    for (int32 i = 0; i < count; i++) {
        const Bookmark* record = BookHandler->RecordAt(i);
        while (open.size() > record->level)
            open.pop_back();
        if (!record->IsSelected())
            continue;
        const int32 parent = open.empty() ? count : open.back();
        into[static_cast<size_t>(i)] = parent;
        if (record->isDir) {
            lastFolderIn[static_cast<size_t>(parent)] = i;
            open.push_back(i);
        }
    }
    // The names of the entries gone into each folder so far, kept only up
    // to its last folder.
    std::unordered_map<int32, PendingNames> seen;
    std::vector<int32> lastAhead(static_cast<size_t>(count) + 1, -1);
    BPath named;
    for (int32 i = 0; i < count; i++) {
        const int32 parent = into[static_cast<size_t>(i)];
        if (parent < 0 || lastFolderIn[static_cast<size_t>(parent)] < i)
            continue;
        const Bookmark* record = BookHandler->RecordAt(i);
        const std::string name = make_export_name(*record, handler.ExportNameLength(record->isDir));
        named.SetTo("/", name.c_str(), false);
        handler.NameExportEntry(&named);
        PendingNames& names = seen[parent];
        if (record->isDir && !names.MayMeet(named.Leaf())) {
            int32& last = lastAhead[static_cast<size_t>(parent)];
            (last < 0 ? map.first[static_cast<size_t>(parent)]
                      : map.next[static_cast<size_t>(last)])
                = i;
            last = i;
        }
        if (lastFolderIn[static_cast<size_t>(parent)] == i)
            seen.erase(parent);
        else
            names.Add(named.Leaf());
    }
    return map;
}

}  // namespace

bool ExportDir(BPath* path, ImportExportHandler* handler)
{
    BDirectory destination(path->Path());
    return ExportDir(path, handler, destination);
}

bool ExportDir(BPath* path, ImportExportHandler* handler, BDirectory& destination)
{
    const int32 count = BookHandler->CountRecords();
    BookHandler->BeginExport(true);

    // open[0] is the destination; open[k] the k-th folder name the walk added to path.
    std::vector<std::shared_ptr<Folder>> open;
    auto root = std::make_shared<Folder>();
    root->failure = destination.InitCheck();
    root->open = root->failure == B_OK ? &destination : nullptr;
    root->names = handler->NewFolderNames();
    root->path = path->Path();
    const Place destinationPlace = PlaceOf(root->open, &root->identity);
    root->onDestination = destinationPlace.known;
    const std::string destinationPath = root->path;
    // A killed export may have left one hidden, unnamed bookmark in a folder it wrote.
    if (root->open != nullptr)
        root->open->RemoveUnpublished();
    open.push_back(root);

    // The last batch written into each folder this export made or reused.
    std::map<FolderIdentity, int64> lastBatchIn;

    // Workers write for a handler with a memory of each folder's names, when
    // there are any; otherwise every row is written and told at its turn,
    // here, and what is written and shown is the same.
    // Set by the first failure that ends the export, on whichever thread;
    // before the pool, which its workers read it from.
    std::atomic<int32> stopAt { INT32_MAX };
    std::optional<TaskPool> pool;
    std::optional<OrderedTasks<Rows>> batches;
    if (const int32 threads = walk_threads(); threads > 0 && root->names != nullptr) {
        pool.emplace(threads);
        batches.emplace(*pool, kWriteAhead);
    }
    // Every run's naming turns, ended at once when the walk is left early,
    // before the batches not yet run are dropped.
    std::vector<std::shared_ptr<NamingTurns>> runTurns;
    struct AbandonTurns {
        std::vector<std::shared_ptr<NamingTurns>>& turns;
        ~AbandonTurns()
        {
            for (const std::shared_ptr<NamingTurns>& run : turns)
                run->Abandon();
        }
    } abandonTurns { runTurns };

    // The folders made ahead, by record index, until the walk reaches them;
    // those that may be made ahead, first to last, not yet handed out, each
    // with its parent as the walk made it (or as made ahead, when null).
    FoldersAheadMap foldersAhead;
    struct Candidate {
        int32 index;
        std::shared_ptr<Folder> parent;
        std::shared_ptr<FolderAhead> parentAhead;
    };
    std::deque<Candidate> candidates;
    std::unordered_map<int32, std::shared_ptr<FolderAhead>> ahead;
    // Left early, no folder is made ahead any more, and those being made are
    // waited for: what they refer to ends with the walk.
    struct DropAhead {
        std::unordered_map<int32, std::shared_ptr<FolderAhead>>& ahead;
        ~DropAhead()
        {
            for (const auto& [index, folder] : ahead) {
                int expected = FolderAhead::kPending;
                if (!folder->state.compare_exchange_strong(expected, FolderAhead::kTaken))
                    folder->AwaitDone();
            }
        }
    } dropAhead { ahead };
    std::shared_ptr<FoldersAheadWork> aheadWork;
    if (batches) {
        foldersAhead = FindFoldersAhead(*handler, count);
        aheadWork = std::make_shared<FoldersAheadWork>(handler, &*pool, &stopAt);
    }
    // Queues the folders inside the one of record `index` (or the destination,
    // `count`) that may be made ahead: they come next in the walk's order.
    auto queueInside = [&](int32 index, int32 walked, const std::shared_ptr<Folder>& parent,
                           const std::shared_ptr<FolderAhead>& parentAhead) {
        if (!batches)
            return;
        while (!candidates.empty() && candidates.front().index <= walked)
            candidates.pop_front();
        std::vector<Candidate> inside;
        for (int32 next = foldersAhead.first[static_cast<size_t>(index)]; next >= 0;
             next = foldersAhead.next[static_cast<size_t>(next)])
            inside.push_back({ next, parent, parentAhead });
        candidates.insert(candidates.begin(), inside.begin(), inside.end());
    };
    // Hands out folders to be made ahead of record `walked`, as far as room is left.
    auto makeAhead = [&](int32 walked) {
        while (batches && ahead.size() < kFoldersAhead && !candidates.empty()) {
            const Candidate next = std::move(candidates.front());
            candidates.pop_front();
            if (next.index <= walked || Stopped(&stopAt, next.index))
                continue;
            const Bookmark* record = BookHandler->RecordAt(next.index);
            auto folder = std::make_shared<FolderAhead>(
                next.index, record, make_export_name(*record, handler->ExportNameLength(true)));
            ahead.emplace(next.index, folder);
            queueInside(next.index, walked, nullptr, folder);
            if (next.parent != nullptr) {
                std::shared_ptr<BDirectory> into = next.parent->folder;
                if (into == nullptr)  // the destination, which the caller owns
                    into = std::shared_ptr<BDirectory>(std::shared_ptr<void>(), next.parent->open);
                aheadWork->Start(folder, std::move(into), next.parent->path.c_str());
                continue;
            }
            FolderAhead& parent = *next.parentAhead;
            std::lock_guard lock(parent.mutex);
            if (parent.state.load() != FolderAhead::kDone)
                parent.waiting.push_back(folder);
            else if (parent.made != nullptr)
                aheadWork->Start(folder, parent.made, parent.path.Path());
            // Otherwise its parent was not made: the walk tries it at its turn.
        }
    };
    // What was made ahead of record `index`, if anything: null when the walk
    // is to make it itself.
    auto takeAhead = [&](int32 index) -> std::shared_ptr<FolderAhead> {
        const auto found = ahead.find(index);
        if (found == ahead.end())
            return nullptr;
        std::shared_ptr<FolderAhead> folder = std::move(found->second);
        ahead.erase(found);
        int expected = FolderAhead::kPending;
        if (folder->state.compare_exchange_strong(expected, FolderAhead::kTaken))
            return folder;  // taken here: made at its turn, and marked done then
        folder->AwaitDone();
        return folder;
    };
    if (root->open != nullptr) {
        queueInside(count, -1, root, nullptr);
        makeAhead(-1);
    }

    int64 handedOut = 0;
    int64 told = 0;

    // Once the failure that ends the export is told, the records after it
    // tell nothing; a bookmark a worker wrote ahead meanwhile counts as written.
    bool stopTold = false;
    auto tell = [&](Rows& rows) {
        for (Row& row : rows) {
            show_export_progress(row.index, count);
            if (row.what == Row::What::Skipped) {
                handler->Tell(row.outcome);
                continue;
            }
            const bool isDir = row.what == Row::What::Folder;
            if (!row.done) {
                BookHandler->CountExported(isDir, ExportKind::NotWritten);
            } else if (stopTold) {
                BookHandler->CountExported(isDir,
                    row.outcome.kind == ExportKind::Failed ? ExportKind::NotWritten
                                                           : row.outcome.kind);
            } else if (row.stops) {
                row.outcome.text += "\nThe export stops here: nothing more is written into \""
                    + destinationPath + "\".";
                handler->Tell(row.outcome);
                BookHandler->CountExported(isDir, ExportKind::Failed);
                stopTold = true;
            } else {
                handler->Tell(row.outcome);
                BookHandler->CountExported(isDir, row.outcome.kind);
            }
        }
        told++;
    };

    // The rows not yet handed out, and the folder their bookmarks go into.
    Rows pending;
    std::shared_ptr<Folder> pendingFolder;
    // Settles every batch up to `batch`: what comes next sees the names it took.
    auto settleUpTo = [&](int64 batch) {
        while (told <= batch)
            batches->Finish();
    };
    auto settle = [&](const Folder& folder) { settleUpTo(folder.lastBatch); };
    // Hands the pending rows out as one batch; `onThisThread` writes them here
    // instead, for a batch the walk would have to wait for at once. With
    // `runGoesOn` the rows gathered next belong to the same run.
    auto handOut = [&](bool onThisThread, bool runGoesOn = false) {
        if (pending.empty())
            return;
        if (!batches) {
            if (pendingFolder != nullptr)
                WriteRows(pending, *pendingFolder, handler, &stopAt);
            tell(pending);
            pending.clear();
            pendingFolder.reset();
            return;
        }
        if (pendingFolder == nullptr) {
            batches->SubmitResult(std::move(pending), tell);
        } else {
            std::shared_ptr<Folder> folder = pendingFolder;
            if (onThisThread) {
                settle(*folder);
                WriteRows(pending, *folder, handler, &stopAt);
                batches->SubmitResult(std::move(pending), tell);
            } else {
                auto rows = std::make_shared<Rows>(std::move(pending));
                const ImportExportHandler* writer = handler;
                std::atomic<int32>* stop = &stopAt;
                if (folder->turns == nullptr) {
                    folder->turns = std::make_shared<NamingTurns>();
                    folder->batchesInRun = 0;
                    runTurns.push_back(folder->turns);
                }
                std::shared_ptr<NamingTurns> turns = folder->turns;
                const int64 turn = folder->batchesInRun++;
                // Rather than wait for the oldest batch, the walk makes
                // folders ahead itself meanwhile, as a worker would.
                if (batches->CountOutstanding() >= batches->LookAhead())
                    aheadWork->MakeAll();
                batches->Submit(
                    [rows, folder, writer, stop, turns, turn, work = aheadWork] {
                        // Folders first: the walk will soon wait for them.
                        work->MakeAll();
                        WriteRows(*rows, *folder, writer, stop, turns.get(), turn);
                        return std::move(*rows);
                    },
                    tell);
            }
            folder->lastBatch = handedOut;
            if (folder->identity != FolderIdentity { 0, 0 })
                lastBatchIn[folder->identity] = handedOut;
        }
        handedOut++;
        pending.clear();
        if (!runGoesOn)
            pendingFolder.reset();
    };
    // A folder made beside bookmarks still in writing waits for them when
    // they may take a name it may take (`meets`): they come first. A folder
    // record may lead to a folder that an earlier one made, which the maker
    // then clears of hidden files and which gets the bookmarks of both: what
    // was written there first is done first. A name taken by anything but a
    // folder sends the maker to other names: then all is.
    auto settleBeforeMaking = [&](const Folder& parent, const char* leaf, bool meets) {
        if (meets)
            settle(parent);
        struct stat status;
        if (parent.open->GetStatFor(leaf, &status) != B_OK)
            return;
        if (!S_ISDIR(status.st_mode)) {
            settleUpTo(handedOut - 1);
            return;
        }
        const auto found = lastBatchIn.find({ status.st_dev, status.st_ino });
        if (found != lastBatchIn.end())
            settleUpTo(found->second);
    };

    // A bookmark's name is made on its own: the store names an entry by its
    // name alone, and the walk's path of a deep folder is long to copy.
    BPath named;
    for (int32 i = 0; i < count; i++) {
        const Bookmark* record = BookHandler->RecordAt(i);
        // Closing the open folders first, even for a record that is skipped,
        // keeps the entries of an unselected folder out of an earlier sibling.
        while (open.size() - 1 > record->level) {
            path->GetParent(path);
            open.pop_back();
        }
        if (!record->IsSelected()) {
            pending.emplace_back(i);
            if (!batches)
                handOut(true);
            continue;
        }

        const std::string name
            = make_export_name(*record, handler->ExportNameLength(record->isDir));
        const std::shared_ptr<Folder> here = open.back();
        if (Stopped(&stopAt, i)) {
            // Never tried: counted as not written at its turn.
            Row row(i);
            row.what = record->isDir ? Row::What::Folder : Row::What::Bookmark;
            if (record->isDir) {
                // Unless a worker made it ahead meanwhile, as it may a bookmark.
                if (const std::shared_ptr<FolderAhead> made = takeAhead(i); made != nullptr
                    && made->state.load() == FolderAhead::kDone && made->tried
                    && made->outcome.kind != ExportKind::Failed) {
                    row.done = true;
                    row.outcome = made->outcome;
                }
                path->Append(name.c_str(), false);
                auto next = std::make_shared<Folder>();
                next->failure = B_ENTRY_NOT_FOUND;
                next->path = path->Path();
                open.push_back(std::move(next));
            }
            pending.push_back(std::move(row));
            if (!batches)
                handOut(true);
            continue;
        }
        if (record->isDir) {
            path->Append(name.c_str(), false);
            handler->NameExportEntry(path);
            const std::shared_ptr<FolderAhead> made = takeAhead(i);
            const bool madeAhead
                = made != nullptr && made->state.load() == FolderAhead::kDone && made->tried;
            if (batches) {
                // Bookmarks just gathered where the folder is made go to a
                // worker unless the folder has to wait for them: then they are
                // written here, which saves the hand-over. One made ahead
                // met nothing written before it.
                const bool meets = here->open != nullptr && here->writing.MayMeet(path->Leaf());
                handOut(pendingFolder == here && meets);
                if (here->open != nullptr && !madeAhead)
                    settleBeforeMaking(*here, path->Leaf(), meets);
            }
            auto next = std::make_shared<Folder>();
            Row row(i);
            row.what = Row::What::Folder;
            Place place;
            if (madeAhead) {
                row.outcome = made->outcome;
                *path = made->path;
                next->folder = made->made;
                place = made->place;
                next->identity = made->identity;
            } else {
                std::unique_ptr<BDirectory> folder;
                row.outcome
                    = handler->MakeFolder(here->open, here->failure, path, *record, &folder);
                next->folder = std::move(folder);
                place = PlaceOf(next->folder.get(), &next->identity);
            }
            row.done = true;
            row.stops = Stops(row.outcome, *here);
            if (row.stops)
                StopAt(&stopAt, i);
            next->open = next->folder.get();
            next->onDestination = destinationPlace.known && place == destinationPlace;
            // Inside a folder that is not there, nothing is either.
            next->failure = next->open != nullptr ? B_OK : B_ENTRY_NOT_FOUND;
            next->names = handler->NewFolderNames();
            next->path = path->Path();
            if (made != nullptr && !madeAhead) {
                // Taken here: the folders waiting for it go below what was made now.
                made->made = next->folder;
                made->path = *path;
                aheadWork->Finish(*made);
            } else if (made == nullptr && next->open != nullptr) {
                queueInside(i, i, next, nullptr);
            }
            makeAhead(i);
            pending.push_back(std::move(row));
            open.push_back(std::move(next));
            if (!batches)
                handOut(true);
            continue;
        }
        named.SetTo("/", name.c_str(), false);
        handler->NameExportEntry(&named);
        Row row(i);
        row.what = Row::What::Bookmark;
        row.record = record;
        row.name = named.Leaf();
        if (here->open == nullptr) {
            row.outcome = handler->WriteBookmark(nullptr, here->failure,
                BPath(here->path.c_str(), row.name.c_str(), false), *record, here->names.get(),
                nullptr);
            row.done = true;
        } else if (!batches) {
            pendingFolder = here;
            row.write = true;
        } else {
            if (pendingFolder != here) {
                handOut(false);
                settle(*here);
                pendingFolder = here;
                here->writing.Clear();
                here->turns.reset();
            }
            row.write = true;
            here->writing.Add(row.name);
        }
        pending.push_back(std::move(row));
        if (!batches)
            handOut(true);
        else if (pendingFolder == here && pending.size() >= kBatchRows)
            handOut(false, true);
    }
    handOut(false);
    if (batches)
        batches->FinishAll();
    return true;
}
