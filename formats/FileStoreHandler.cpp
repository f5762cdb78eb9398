#include "FileStoreHandler.h"

#include <cstdio>

#include <Path.h>

#include <Alerts.h>
#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <DirList.h>
#include <ExportProgress.h>

#include "filestore/StoreEntry.h"

FileStoreHandler::FileStoreHandler(const char* store) : fStore(store) { }

bool FileStoreHandler::Import(BPath* path)
{
    directoryList->Empty();
    std::vector<StoreEntry> entries;
    if (const std::string failure = ReadStore(path->Path(), &entries); !failure.empty()) {
        ThrowError(failure.c_str());
        return false;
    }
    std::vector<std::string> folders;  // the titles of the folders that hold the next entry
    for (const StoreEntry& entry : entries) {
        if (folders.size() > entry.level)
            folders.resize(entry.level);
        std::string where;
        for (const std::string& folder : folders)
            where += folder + "/";
        printf("Adding %s-Bookmark %s%s\n", fStore, where.c_str(), entry.title.c_str());
        const RecordExtras extras { entry.description, entry.added, entry.visited, entry.modified,
            entry.keyword };
        if (entry.isDir) {
            BookHandler->AddFolder(entry.title, entry.level, extras, entry.root);
            folders.push_back(entry.title);
        } else {
            BookHandler->AddBookmark(entry.url, entry.title, entry.level, extras);
        }
        if (entry.unticked)
            BookHandler->RecordAt(BookHandler->CountRecords() - 1)->SetSelected(false);
    }
    return true;
}

bool FileStoreHandler::Export(BPath* path)
{
    // The ticked records in order. An entry below an unticked folder goes
    // where the folder walks put it, into the nearest ticked folder above.
    std::vector<StoreEntry> entries;
    std::vector<uint32> open;  // the record levels of the ticked folders that hold the next record
    for (int32 i = 0; i < BookHandler->CountRecords(); i++) {
        const Bookmark* record = BookHandler->RecordAt(i);
        while (!open.empty() && open.back() >= record->level)
            open.pop_back();
        if (!record->IsSelected())
            continue;
        StoreEntry entry;
        entry.isDir = record->isDir;
        entry.level = static_cast<uint32>(open.size());
        entry.title = record->title;
        if (!record->isDir)
            entry.url = record->url;
        entry.description = record->extra1;
        entry.added = record->extra2;
        entry.visited = record->extra3;
        entry.modified = record->extra4;
        entry.keyword = record->extra5;
        entry.root = record->root;
        entries.push_back(std::move(entry));
        if (record->isDir)
            open.push_back(record->level);
    }
    // One merge writes every ticked record or none: each counts as its outcome.
    // The codecs do not tell a record merged into its like apart from one
    // added, so both count as written.
    BookHandler->BeginExport(true);
    const std::string failure = MergeStore(path->Path(), entries);
    for (const StoreEntry& entry : entries)
        BookHandler->CountExported(
            entry.isDir, failure.empty() ? ExportKind::Written : ExportKind::Failed);
    if (!failure.empty()) {
        ThrowError(failure.c_str());
        return false;
    }
    // One merge writes everything at once: the bar goes from nothing to full.
    if (ExportProgress* progress = export_progress(); progress != nullptr && progress->Lock()) {
        progress->SetProgress(1.0f);
        progress->Unlock();
    }
    return true;
}
