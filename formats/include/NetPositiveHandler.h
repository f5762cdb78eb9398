#pragma once
// NetPositive's store: a folder tree in which every bookmark is a data-less
// file whose typed attributes carry its URL, title and file type.

#include <string>

#include <ImportExportHandler.h>

#include "FreeNames.h"

class BDirectory;
class BFile;
class BNode;

class NetPositiveHandler : public ImportExportHandler {
public:
    NetPositiveHandler();
    ~NetPositiveHandler() override;

    bool ImportBookmark(BPath* path, bool isDir, uint32 level) override;
    std::unique_ptr<BookmarkRead> ReadBookmark(
        const BDirectory* folder, const char* name, const char* path) const override;
    bool TakeBookmark(BPath* path, uint32 level, BookmarkRead& read) override;
    bool ExportBookmark(BPath* path, bool isDir, Bookmark* bookmark) override;
    bool Import(BPath* path) override;
    bool Export(BPath* path) override;

    std::unique_ptr<ExportFolderNames> NewFolderNames() const override;
    ExportOutcome MakeFolder(BDirectory* parent, status_t parentFailure, BPath* path,
        std::unique_ptr<BDirectory>* made) override;
    ExportOutcome WriteBookmark(BDirectory* folder, status_t folderFailure, const BPath& path,
        const Bookmark& bookmark, ExportFolderNames* names) const override;

private:
    // Writes the four attributes on the open `file`; the first error, or B_OK.
    static status_t WriteAttributes(BFile* file, const Bookmark& bookmark);
    // True when the entry `name` in folder is a bookmark file; its whole "META:url" goes to *url.
    static bool ReadExistingUrl(
        const BDirectory* folder, const std::string& name, std::string* url);
};
