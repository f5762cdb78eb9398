// The export walk: folders are made in record order on the walking thread,
// each folder's bookmarks are written in record order (with workers, by one
// worker at a time; without, here at their turn), and every record's outcome
// is told in record order.

#include <map>
#include <memory>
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

// Batches handed out ahead of the telling; each holds one folder's run of bookmarks.
constexpr size_t kWriteAhead = 64;

// One folder the walk writes into. Shared with the batches that write into
// it, which may still be at work after the walk has left the folder.
struct Folder {
    std::unique_ptr<BDirectory> folder;  // null for the destination, which the caller owns
    BDirectory* open = nullptr;          // where to write; null when missing
    std::string path;                    // as the walk's path names it
    status_t failure = B_OK;
    std::unique_ptr<ExportFolderNames> names;
    // The last batch that writes into it, by its number; -1 for none.
    int64 lastBatch = -1;
    // The names of its latest run of bookmarks, the only one that may still be
    // in writing: an earlier run is waited for before the next is gathered.
    PendingNames writing;
};

// A folder on disk, which two records may both lead to.
using FolderIdentity = std::pair<dev_t, ino_t>;

// One record's turn: its progress, then what it found.
struct Row {
    explicit Row(int32 at) : index(at) { }

    int32 index;
    bool write = false;  // a bookmark still to be written into the batch's folder
    const Bookmark* record = nullptr;
    std::string name;  // of a bookmark, in its folder
    ExportOutcome outcome;
};

using Rows = std::vector<Row>;

// Writes a batch's bookmarks into its folder, in record order.
void WriteRows(Rows& rows, const Folder& folder, const ImportExportHandler* writer)
{
    for (Row& row : rows) {
        if (row.write) {
            const BPath at(folder.path.c_str(), row.name.c_str(), false);
            row.outcome
                = writer->WriteBookmark(folder.open, B_OK, at, *row.record, folder.names.get());
        }
    }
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

    // open[0] is the destination; open[k] the k-th folder name the walk added to path.
    std::vector<std::shared_ptr<Folder>> open;
    auto root = std::make_shared<Folder>();
    root->failure = destination.InitCheck();
    root->open = root->failure == B_OK ? &destination : nullptr;
    root->names = handler->NewFolderNames();
    root->path = path->Path();
    // A killed export may have left one hidden, unnamed bookmark in a folder it wrote.
    if (root->open != nullptr)
        root->open->RemoveUnpublished();
    open.push_back(root);

    // The last batch written into each folder this export made or reused.
    std::map<FolderIdentity, int64> lastBatchIn;

    // Workers write for a handler with a memory of each folder's names, when
    // there are any; otherwise every row is written and told at its turn,
    // here, and what is written and shown is the same.
    std::optional<TaskPool> pool;
    std::optional<OrderedTasks<Rows>> batches;
    if (const int32 threads = walk_threads(); threads > 0 && root->names != nullptr) {
        pool.emplace(threads);
        batches.emplace(*pool, kWriteAhead);
    }
    int64 handedOut = 0;
    int64 told = 0;
    auto tell = [&](Rows& rows) {
        for (const Row& row : rows) {
            show_export_progress(row.index, count);
            handler->Tell(row.outcome);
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
    // instead, for a batch the walk would have to wait for at once.
    auto handOut = [&](bool onThisThread) {
        if (pending.empty())
            return;
        if (!batches) {
            if (pendingFolder != nullptr)
                WriteRows(pending, *pendingFolder, handler);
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
                WriteRows(pending, *folder, handler);
                batches->SubmitResult(std::move(pending), tell);
            } else {
                auto rows = std::make_shared<Rows>(std::move(pending));
                const ImportExportHandler* writer = handler;
                batches->Submit(
                    [rows, folder, writer] {
                        WriteRows(*rows, *folder, writer);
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
            row.outcome
                = handler->MakeFolder(here->open, here->failure, path, *record, &next->folder);
            next->open = next->folder.get();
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
        row.record = record;
        row.name = named.Leaf();
        if (here->open == nullptr) {
            row.outcome = handler->WriteBookmark(nullptr, here->failure,
                BPath(here->path.c_str(), row.name.c_str(), false), *record, here->names.get());
        } else if (!batches) {
            pendingFolder = here;
            row.write = true;
        } else {
            if (pendingFolder != here) {
                handOut(false);
                settle(*here);
                pendingFolder = here;
                here->writing.Clear();
            }
            row.write = true;
            here->writing.Add(row.name);
        }
        pending.push_back(std::move(row));
        if (!batches)
            handOut(true);
    }
    handOut(false);
    if (batches)
        batches->FinishAll();
    return true;
}
