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

    // Looks for "URL=" in the first kilobyte of a ".url" file; the record
    // takes the whole URL after it, up to the byte that ends its line, and
    // the file's name less ".url" as the title.
    std::unique_ptr<BookmarkRead> ReadBookmark(
        const BDirectory* folder, const char* name, const char* path) const override;
    bool TakeBookmark(BPath* path, uint32 level, BookmarkRead& read) override;
    // Windows allows no '*' in a name: it becomes '+'.
    void NameExportEntry(BPath* path) const override;

protected:
    // "[InternetShortcut]" and the "URL=" line, each ended by a tab and a newline.
    status_t WriteContent(BFile* file, const Bookmark& bookmark) const override;
    // A Favorites file's URL is the exact value of its "URL=" line.
    bool ReadExistingUrl(
        const BDirectory* folder, const std::string& name, std::string* url) const override;
    // The alerts say "Favorit", as Explorer's own did.
    ExportOutcome WriteFailed(
        WriteFailure failure, const char* path, status_t status) const override;
};
