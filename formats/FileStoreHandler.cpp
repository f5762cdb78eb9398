/*
 * Moves bookmarks between the program's records in BookHandler and a store that a derived class
 * reads with ReadStore and writes with MergeStore. Both sides are flat lists in which a folder
 * comes before what it holds and the level alone tells the nesting. Export and Preview build their
 * list with TickedEntries, so a preview judges the same entries that a merge would get. The store
 * answers with one flag per entry, matched by position, and an empty failure text means success.
 */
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
        // An entry at level n has n folders above it, so deeper titles left from the previous
        // branch go. With two folders open, an entry at level 1 keeps only the first.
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
        // Relies on the record just added being the last one in the list.
        if (entry.unticked)
            BookHandler->RecordAt(BookHandler->CountRecords() - 1)->SetSelected(false);
    }
    return true;
}

std::vector<StoreEntry> FileStoreHandler::TickedEntries(std::vector<int32>* records)
{
    // An entry below an unticked folder goes where the folder walks put it,
    // into the nearest ticked folder above.
    std::vector<StoreEntry> entries;
    std::vector<uint32> open;  // the record levels of the ticked folders that hold the next record
    for (int32 i = 0; i < BookHandler->CountRecords(); i++) {
        const Bookmark* record = BookHandler->RecordAt(i);
        // Done before unticked records are skipped, since they end a folder too. Otherwise a
        // ticked child of an unticked folder would land in the ticked folder that came before it.
        while (!open.empty() && open.back() >= record->level)
            open.pop_back();
        if (!record->IsSelected())
            continue;
        StoreEntry entry;
        entry.isDir = record->isDir;
        // The depth among ticked folders, not the record's own level: under a ticked folder at 0
        // and an unticked one at 1, a bookmark at level 2 gets level 1.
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
        // Grows in step with the entries, so records[k] is the index of the record behind
        // entries[k].
        records->push_back(i);
        if (record->isDir)
            open.push_back(record->level);
    }
    return entries;
}

bool FileStoreHandler::LookIntoStore(
    const std::string&, const std::vector<StoreEntry>&, std::vector<bool>*)
{
    // The default for a store that cannot look ahead: Preview then returns false and leaves the
    // outcomes untouched.
    return false;
}

bool FileStoreHandler::Preview(const BPath& path, std::vector<ExportOutcome>* outcomes)
{
    std::vector<int32> records;
    const std::vector<StoreEntry> entries = TickedEntries(&records);
    std::vector<bool> there;
    if (!LookIntoStore(path.Path(), entries, &there) || there.size() != entries.size())
        return false;
    ExportOutcome unticked;
    unticked.kind = ExportKind::NotWritten;
    // One outcome per record, ticked or not; the loop below overwrites those of the ticked ones.
    outcomes->assign(static_cast<size_t>(BookHandler->CountRecords()), unticked);
    for (size_t k = 0; k < entries.size(); k++) {
        (*outcomes)[static_cast<size_t>(records[k])].kind
            = there[k] ? ExportKind::AlreadyThere : ExportKind::Written;
    }
    return true;
}

bool FileStoreHandler::Export(BPath* path)
{
    std::vector<int32> records;
    const std::vector<StoreEntry> entries = TickedEntries(&records);
    // One merge writes every ticked record or none: each counts as its
    // outcome, an entry the store held already as there already.
    BookHandler->BeginExport(true);
    std::vector<bool> there;
    const std::string failure = MergeStore(path->Path(), entries, &there);
    // Flags that don't match the entries in number are not read, and after a successful merge each
    // entry then counts as written.
    const bool told = there.size() == entries.size();
    for (size_t k = 0; k < entries.size(); k++) {
        ExportKind kind = ExportKind::Failed;
        if (failure.empty())
            kind = told && there[k] ? ExportKind::AlreadyThere : ExportKind::Written;
        BookHandler->CountExported(entries[k].isDir, kind);
    }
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
