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
    std::unique_ptr<BookmarkRead> ReadBookmark(
        const BDirectory* folder, const char* name, const char* path) const override;
    bool TakeBookmark(BPath* path, uint32 level, BookmarkRead& read) override;
    bool ExportBookmark(BPath* path, bool isDir, Bookmark* bookmark) override;
    bool Import(BPath* path) override;
    bool Export(BPath* path) override;

    std::unique_ptr<ExportFolderNames> NewFolderNames() const override;
    void NameExportEntry(BPath* path) const override;
    ExportOutcome MakeFolder(BDirectory* parent, status_t parentFailure, BPath* path,
        std::unique_ptr<BDirectory>* made) override;
    ExportOutcome WriteBookmark(BDirectory* folder, status_t folderFailure, const BPath& path,
        const Bookmark& bookmark, ExportFolderNames* names) const override;

private:
    // True when the entry `name` in folder is a Favorites file; the exact value
    // of its "URL=" line goes to *url.
    static bool ReadExistingUrl(
        const BDirectory* folder, const std::string& name, std::string* url);
};
