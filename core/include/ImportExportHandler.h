#pragma once
// The interface every bookmark store's handler implements.

#include <climits>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <Errors.h>
#include <SupportDefs.h>

#include "ConversionTally.h"
#include "RecordArena.h"

class BDirectory;
class BPath;
struct Bookmark;

// What a handler read of one bookmark file ahead of the import walk, kept for
// the walk's turn at that file. Each handler keeps its own kind.
struct BookmarkRead {
    virtual ~BookmarkRead();
    // Why the file could not be opened for reading, B_OK when it was.
    status_t openStatus = B_OK;

    // Made on the workers and let go on the walking thread, one per file:
    // their memory is recycled in batches rather than freed across threads.
    static void* operator new(size_t size) { return RecycledBlocks::Take(size); }
    static void operator delete(void* block, size_t size) { RecycledBlocks::Give(block, size); }
};

// What writing one record found, told at the record's turn (an alert, a
// trace line, or nothing), and what became of it, counted for the final page.
// Left as it is, it says the record was written under its own name.
struct ExportOutcome {
    enum class Tell { Nothing, Alert, Trace };
    Tell tell = Tell::Nothing;
    std::string text;
    ExportKind kind = ExportKind::Written;
    std::string writtenAs;    // for ExportKind::Renamed: the name it took
    status_t failure = B_OK;  // for ExportKind::Failed: the system's error, when there is one
    // The failure is the entry's own whatever its error, as a full attribute
    // space of a file that was there already is: it does not end the export.
    bool entryAlone = false;
};

// True for an error whose cause is the whole file system written to (full,
// out of inodes or quota, read-only, its device gone): every later write
// there would fail alike, so an export stops at the first.
bool is_destination_wide_failure(status_t failure);

// What a handler wrote of one bookmark ahead of its turn in its folder (its
// file whole, not yet named), kept for WriteBookmark. Each handler keeps its own kind.
struct PreparedBookmark {
    virtual ~PreparedBookmark();
};

// What a handler remembers about the names in one folder it exports into;
// the export walk keeps it while the folder is open.
struct ExportFolderNames {
    virtual ~ExportFolderNames();
};

class ImportExportHandler {
public:
    // Replaces `directoryList` with a new, empty list.
    ImportExportHandler();
    virtual ~ImportExportHandler();

    ImportExportHandler(const ImportExportHandler&) = delete;
    ImportExportHandler& operator=(const ImportExportHandler&) = delete;

    // Called by the import walk for every folder and file the walk does not
    // read ahead: the entry `name` in the open `folder` (for an entry reached
    // through links, its final target's folder; both null when it is known
    // by `path` alone). False ends the current folder's walk as a failure.
    virtual bool ImportBookmark(
        const BDirectory* folder, const char* name, BPath* path, bool isDir, uint32 level);
    // A file's import in two halves, so that the import walk can read files
    // ahead on worker threads. ReadBookmark only reads the file `name` in
    // `folder` (or at `path` when folder is null) and shows nothing; it may
    // run on any thread, for several files at once. Null when the handler
    // reads in ImportBookmark. TakeBookmark runs in the walk's order with
    // what it read, and does all the rest: records, trace lines, alerts; its
    // result is ImportBookmark's.
    virtual std::unique_ptr<BookmarkRead> ReadBookmark(
        const BDirectory* folder, const char* name, const char* path) const;
    virtual bool TakeBookmark(BPath* path, uint32 level, BookmarkRead& read);
    virtual bool Import(BPath* path);
    virtual bool Export(BPath* path);

    // The export in halves, which the export walk calls for every selected
    // record: MakeFolder for a folder, WriteBookmark for a bookmark. A memory
    // of the names in one folder lets the walk write the bookmarks of
    // different folders on worker threads; null from a handler that wants
    // every record handed over on the walking thread.
    virtual std::unique_ptr<ExportFolderNames> NewFolderNames() const;
    // The most bytes of a record's title the store keeps in the name of the
    // entry it exports it as, leaving room for what it may add to the name
    // (a clash suffix, an extension); the walk cuts longer titles at a whole
    // character. No limit unless the store names an entry after its record.
    virtual size_t ExportNameLength(bool isDir) const;
    // Gives the entry that `path` ends in the name the store can hold.
    virtual void NameExportEntry(BPath* path) const;
    // Makes the folder of `record` that `path` ends in inside `parent` (null
    // when that is missing, for `parentFailure`); on success *made is it and
    // path's leaf the name it took, and the walk writes the folder's entries
    // there. A folder that was there already may hold hidden files of a
    // killed export, which the handler removes (BDirectory::RemoveUnpublished).
    // Shows nothing. Runs in the walk's order on the walking thread or, with
    // workers, ahead of its turn on a worker for a folder whose name nothing
    // before it in its parent could meet (its outcome is told at its turn):
    // it keeps no state of its own between calls.
    virtual ExportOutcome MakeFolder(BDirectory* parent, status_t parentFailure, BPath* path,
        const Bookmark& record, std::unique_ptr<BDirectory>* made);
    // The part of a bookmark's write that no name hangs on, into `folder`:
    // shows nothing, decides no name, and may run on any thread, for any
    // number of one folder's bookmarks at once. Null from a handler that
    // does all in WriteBookmark.
    virtual std::unique_ptr<PreparedBookmark> PrepareBookmark(
        BDirectory* folder, const Bookmark& bookmark) const;
    // Writes the bookmark at `path` into `folder` (null when that is
    // missing, for `folderFailure`), with what PrepareBookmark made of it
    // there, if anything (`prepared`, which it may use up). Shows nothing and
    // may run on any thread, one at a time for each folder's `names`.
    virtual ExportOutcome WriteBookmark(BDirectory* folder, status_t folderFailure,
        const BPath& path, const Bookmark& bookmark, ExportFolderNames* names,
        PreparedBookmark* prepared) const;
    // What Export(path) would make of each record, by record index (an
    // unticked one NotWritten), found by reading the destination only:
    // nothing is written, counted or told. False when the store has no
    // preview or the destination cannot be read; then nothing is known.
    virtual bool Preview(const BPath& path, std::vector<ExportOutcome>* outcomes);
    // Shows the outcome: the alert, or the trace line.
    void Tell(const ExportOutcome& outcome);

    // Alert texts are composed here; room for a full path and the fixed text around it.
    char message[1024 + PATH_MAX];

protected:
    // Formats into `message`, cut to fit; returns `message`.
    const char* FormatMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The same for an outcome made on any thread: cut as `message` would cut it.
    static ExportOutcome Outcome(ExportOutcome::Tell tell, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    // A failed record's alert, with the error that made it fail.
    static ExportOutcome Failure(status_t failure, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
};
