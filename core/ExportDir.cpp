// The export walk: folders are made in record order on the walking thread,
// each folder's bookmarks are named in record order (with workers, by one
// worker at a time, their files written beforehand by any; without, here at
// their turn), and every record's outcome is told and counted in record order. The first failure whose cause is the
// destination's file system as a whole is told once, and nothing is tried
// after it.

#include <atomic>
#include <climits>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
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
    std::unique_ptr<BDirectory> folder;  // null for the destination, which the caller owns
    BDirectory* open = nullptr;          // where to write; null when missing
    std::string path;                    // as the walk's path names it
    status_t failure = B_OK;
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

Place PlaceOf(const BDirectory* folder)
{
    Place place;
    struct stat status;
    if (folder == nullptr || folder->GetStat(&status) != B_OK)
        return place;
    place.device = status.st_dev;
    // Without mount ids, the file system alone.
    if (folder->GetMountId(&place.mount) != B_OK)
        place.mount = 0;
    place.known = true;
    return place;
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
    const Place destinationPlace = PlaceOf(root->open);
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
                batches->Submit(
                    [rows, folder, writer, stop, turns, turn] {
                        WriteRows(*rows, *folder, writer, stop, turns.get(), turn);
                        return std::move(*rows);
                    },
                    tell);
            }
            folder->lastBatch = handedOut;
            struct stat status;
            if (folder->open->GetStat(&status) == B_OK)
                lastBatchIn[{ status.st_dev, status.st_ino }] = handedOut;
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
            if (batches) {
                // Bookmarks just gathered where the folder is made go to a
                // worker unless the folder has to wait for them: then they are
                // written here, which saves the hand-over.
                const bool meets = here->open != nullptr && here->writing.MayMeet(path->Leaf());
                handOut(pendingFolder == here && meets);
                if (here->open != nullptr)
                    settleBeforeMaking(*here, path->Leaf(), meets);
            }
            auto next = std::make_shared<Folder>();
            Row row(i);
            row.what = Row::What::Folder;
            row.outcome
                = handler->MakeFolder(here->open, here->failure, path, *record, &next->folder);
            row.done = true;
            row.stops = Stops(row.outcome, *here);
            if (row.stops)
                StopAt(&stopAt, i);
            next->open = next->folder.get();
            next->onDestination = destinationPlace.known && PlaceOf(next->open) == destinationPlace;
            // Inside a folder that is not there, nothing is either.
            next->failure = next->open != nullptr ? B_OK : B_ENTRY_NOT_FOUND;
            next->names = handler->NewFolderNames();
            next->path = path->Path();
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
