#pragma once
// Explorer's Favorites: a folder tree of ".url" files, each holding an
// "[InternetShortcut]" section with a "URL=" line.

#include <string>

#include "FolderTreeHandler.h"

class BDirectory;
class BFile;

class ExplorerHandler : public FolderTreeHandler {
public:
    ExplorerHandler();
    ~ExplorerHandler() override;

    std::unique_ptr<BookmarkRead> ReadBookmark(
        const BDirectory* folder, const char* name, const char* path) const override;
    bool TakeBookmark(BPath* path, uint32 level, BookmarkRead& read) override;
    void NameExportEntry(BPath* path) const override;

protected:
    status_t WriteContent(BFile* file, const Bookmark& bookmark) const override;
    std::string UrlAsWritten(const Bookmark& bookmark) const override;
    // A Favorites file's URL is the exact value of its "URL=" line.
    bool ReadExistingUrl(
        const BDirectory* folder, const std::string& name, std::string* url) const override;
    ExportOutcome WriteFailed(
        WriteFailure failure, const char* path, status_t status) const override;
    // The bookmark there is left as it is.
    ExportOutcome KeepSameBookmark(BFile* file, BDirectory* folder, const std::string& name,
        const char* shown, const Bookmark& bookmark) const override;
};
