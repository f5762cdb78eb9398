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
    bool ExportBookmark(BPath* path, bool isDir, Bookmark* bookmark) override;
    bool Import(BPath* path) override;
    bool Export(BPath* path) override;

private:
    bool ImportFile(const char* path, const char* leaf, uint32 level);
    // Both write into the folder that the export walk has open; the path names it for alerts.
    void ExportFolder(BPath* path);
    void ExportFile(BPath* path, const Bookmark* bookmark);
    // Copies the URL after the first "URL=" among the byteCount bytes in
    // contentBuffer into urlBuffer; false when there is none.
    bool TakeUrl();
    // True when the entry `name` in folder is a Favorites file; the exact value
    // of its "URL=" line goes to *url.
    bool ReadExistingUrl(BDirectory* folder, const std::string& name, std::string* url);

    BFile* file;
    BDirectory* directory;
    char contentBuffer[1024];
    char titleBuffer[sizeof(Bookmark::title)];
    char urlBuffer[sizeof(Bookmark::url)];
    char* cursor;
    int32 byteCount;
    FreeNames freeNames;
};
