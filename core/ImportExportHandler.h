#pragma once
// The interface every bookmark store's handler implements.

#include <climits>

#include <SupportDefs.h>

class BPath;
struct Bookmark;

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
