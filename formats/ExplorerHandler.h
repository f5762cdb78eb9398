#pragma once
// Explorer's Favorites: a folder tree of ".url" files, each holding an
// "[InternetShortcut]" section with a "URL=" line.

#include <string>

#include <Bookmark.h>
#include <ImportExportHandler.h>

#include "FreeNames.h"

class BDirectory;
class BFile;

class ExplorerHandler : public ImportExportHandler {
public:
    ExplorerHandler();
    ~ExplorerHandler() override;

    bool ImportBookmark(BPath* path, bool isDir, uint32 level) override;
    std::unique_ptr<BookmarkRead> ReadBookmark(const BDirectory* folder, const char* name,
        const char* path) const override;
    bool TakeBookmark(BPath* path, uint32 level, BookmarkRead& read) override;
    bool ExportBookmark(BPath* path, bool isDir, Bookmark* bookmark) override;
    bool Import(BPath* path) override;
    bool Export(BPath* path) override;

private:
    // Both write into the folder that the export walk has open; the path names it for alerts.
    void ExportFolder(BPath* path);
    void ExportFile(BPath* path, const Bookmark* bookmark);
    // True when the entry `name` in folder is a Favorites file; the exact value
    // of its "URL=" line goes to *url.
    bool ReadExistingUrl(BDirectory* folder, const std::string& name, std::string* url);

    BFile* file;
    BDirectory* directory;
    FreeNames freeNames;
};
