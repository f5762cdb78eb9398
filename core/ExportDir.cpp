#include <cstring>
#include <memory>
#include <vector>

#include <Directory.h>
#include <Path.h>

#include "Bookmark.h"
#include "BookmarkHandler.h"
#include "ExportAhead.h"
#include "ExportNames.h"
#include "FolderWalks.h"
#include "ImportExportHandler.h"

namespace {

// One folder the walk writes into: open below the destination, or missing with the reason.
struct OpenFolder {
    std::unique_ptr<BDirectory> folder;
    status_t failure;
    std::unique_ptr<ExportFolderNames> names;
};

ExportWalkTarget currentTarget = { nullptr, B_NO_INIT, nullptr };
// What the handler of a folder record handed back, while the walk waits for it.
bool entered = false;
OpenFolder enteredFolder;

}  // namespace

bool ExportDir(BPath* path, ImportExportHandler* handler)
{
    BDirectory destination(path->Path());
    return ExportDir(path, handler, destination);
}

bool ExportDir(BPath* path, ImportExportHandler* handler, BDirectory& destination)
{
    // A handler that exports in halves has its bookmarks written on the workers.
    if (const int32 threads = walk_threads(); threads > 0 && handler->NewFolderNames() != nullptr)
        return ExportAhead(path, handler, &destination, threads);

    BList& records = BookHandler->bookmarks;
    char name[kExportNameSize];
    // open[0] is the destination; open[k] the k-th folder name the walk added to path.
    std::vector<OpenFolder> open;
    open.push_back({ nullptr, destination.InitCheck(), handler->NewFolderNames() });
    BDirectory* root = destination.InitCheck() == B_OK ? &destination : nullptr;
    // A killed export may have left one hidden, unnamed bookmark in a folder it wrote.
    if (root != nullptr)
        root->RemoveUnpublished();
    auto folderAt
        = [&](size_t index) -> BDirectory* { return index == 0 ? root : open[index].folder.get(); };

    for (int32 i = 0; i < records.CountItems(); i++) {
        show_export_progress(i, records.CountItems());
        Bookmark* record = static_cast<Bookmark*>(records.ItemAt(i));

        // Closing the open folders first, even for a record that is skipped,
        // keeps the entries of an unselected folder out of an earlier sibling.
        while (open.size() - 1 > record->level) {
            path->GetParent(path);
            open.pop_back();
        }
        if (!record->IsSelected())
            continue;

        make_export_name(record, name);
        path->Append(name, false);
        const size_t here = open.size() - 1;
        currentTarget = { folderAt(here), folderAt(here) != nullptr ? B_OK : open[here].failure,
            open[here].names.get() };
        if (record->isDir) {
            entered = false;
            handler->ExportBookmark(path, true, record);
            OpenFolder next;
            if (entered) {
                next = std::move(enteredFolder);
            } else if (currentTarget.folder != nullptr) {
                // A handler that made the folder by its own means: it is found by its name.
                next.folder = std::make_unique<BDirectory>(currentTarget.folder, path->Leaf());
                next.failure = next.folder->InitCheck();
                if (next.failure != B_OK)
                    next.folder.reset();
            } else {
                next.failure = B_ENTRY_NOT_FOUND;
            }
            // Inside a folder that is not there, nothing is either.
            if (next.folder == nullptr)
                next.failure = B_ENTRY_NOT_FOUND;
            next.names = handler->NewFolderNames();
            open.push_back(std::move(next));
        } else {
            handler->ExportBookmark(path, false, record);
            path->GetParent(path);
        }
        currentTarget = { nullptr, B_NO_INIT, nullptr };
    }
    return true;
}

ExportWalkTarget export_walk_target()
{
    return currentTarget;
}

void export_walk_enter(BDirectory* made, status_t failure)
{
    entered = true;
    enteredFolder.folder.reset(made);
    enteredFolder.failure = made != nullptr ? B_OK : failure;
}
