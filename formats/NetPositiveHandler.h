#pragma once
// NetPositive's store: a folder tree in which every bookmark is a data-less
// file whose typed attributes carry its URL, title and file type.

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
    bool ExportBookmark(BPath* path, bool isDir, Bookmark* bookmark) override;
    bool Import(BPath* path) override;
    bool Export(BPath* path) override;

private:
    void ExportFolder(const char* path);
    void ExportFile(const char* path, const Bookmark* bookmark);
    // Writes the four attributes on the open `file`; a failure is told once, with the first error.
    void WriteAttributes(const char* path, const Bookmark* bookmark);
    // True when the entry at path is a bookmark file; its "META:url" goes to *url.
    bool ReadExistingUrl(const std::string& path, std::string* url);

    BFile* file;            // the bookmark file being written
    BDirectory* directory;  // creates folders and bookmark files
    BNode* node;            // the bookmark file being read
    FreeNames freeNames;
};
