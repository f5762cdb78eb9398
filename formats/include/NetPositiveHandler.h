#pragma once
// NetPositive's store: a folder tree in which every bookmark is a data-less
// file whose typed attributes carry its URL, title and file type.

#include <string>

#include "FolderTreeHandler.h"

class BDirectory;
class BFile;
class BNode;

class NetPositiveHandler : public FolderTreeHandler {
public:
    NetPositiveHandler();
    ~NetPositiveHandler() override;

    std::unique_ptr<BookmarkRead> ReadBookmark(
        const BDirectory* folder, const char* name, const char* path) const override;
    bool TakeBookmark(BPath* path, uint32 level, BookmarkRead& read) override;

protected:
    // The four attributes, written through the open file.
    status_t WriteContent(BFile* file, const Bookmark& bookmark) const override;
    std::string UrlAsWritten(const Bookmark& bookmark) const override;
    // A bookmark file's URL is its whole "META:url".
    bool ReadExistingUrl(
        const BDirectory* folder, const std::string& name, std::string* url) const override;
    ExportOutcome WriteFailed(
        WriteFailure failure, const char* path, status_t status) const override;
    // The bookmark there has its attributes written again.
    ExportOutcome KeepSameBookmark(BFile* file, BDirectory* folder, const std::string& name,
        const char* shown, const Bookmark& bookmark) const override;

private:
    // Writes the four attributes on the open `file`; the first error, or B_OK.
    static status_t WriteAttributes(BFile* file, const Bookmark& bookmark);
};
