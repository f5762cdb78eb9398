#pragma once
// The interface every bookmark store's handler implements.

#include <climits>
#include <memory>

#include <SupportDefs.h>

class BDirectory;
class BPath;
struct Bookmark;

// What a handler read of one bookmark file ahead of the import walk, kept for
// the walk's turn at that file. Each handler keeps its own kind.
struct BookmarkRead {
    virtual ~BookmarkRead();
};

class ImportExportHandler {
public:
    // Replaces `directoryList` with a new, empty list.
    ImportExportHandler();
    virtual ~ImportExportHandler();

    ImportExportHandler(const ImportExportHandler&) = delete;
    ImportExportHandler& operator=(const ImportExportHandler&) = delete;

    // Called by the import walk for every folder and file; false ends the
    // current folder's walk as a failure.
    virtual bool ImportBookmark(BPath* path, bool isDir, uint32 level);
    // A file's import in two halves, so that the import walk can read files
    // ahead on worker threads. ReadBookmark only reads the file `name` in
    // `folder` (or at `path` when folder is null) and shows nothing; it may
    // run on any thread, for several files at once. Null when the handler
    // reads in ImportBookmark. TakeBookmark runs in the walk's order with
    // what it read, and does all the rest: records, trace lines, alerts; its
    // result is ImportBookmark's.
    virtual std::unique_ptr<BookmarkRead> ReadBookmark(const BDirectory* folder,
        const char* name, const char* path) const;
    virtual bool TakeBookmark(BPath* path, uint32 level, BookmarkRead& read);
    // Called by the export walk for every selected record; the result is not examined.
    virtual bool ExportBookmark(BPath* path, bool isDir, Bookmark* bookmark);
    virtual bool Import(BPath* path);
    virtual bool Export(BPath* path);

    // Alert texts are composed here; room for a full path and the fixed text around it.
    char message[1024 + PATH_MAX];

protected:
    // Import and Export of a store kept as a folder tree: the two walks, with
    // the failure alerts both folder-tree stores show.
    bool ImportFolderTree(BPath* path);
    bool ExportFolderTree(BPath* path);

    // Formats into `message`, cut to fit; returns `message`.
    const char* FormatMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
};
