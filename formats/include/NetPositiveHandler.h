#pragma once
// NetPositive's store: a folder tree in which every bookmark is a data-less
// file whose typed attributes carry its URL, title and file type.

#include <string>

#include "FolderTreeHandler.h"

class BDirectory;
class BFile;

// The preferred applications a bookmark file names: NetPositive's, and
// WebPositive's, whose store is the same folder tree.
inline constexpr const char kNetPositiveApp[] = "application/x-vnd.Be-NPOS";
inline constexpr const char kWebPositiveApp[] = "application/x-vnd.Haiku-WebPositive";

class NetPositiveHandler : public FolderTreeHandler {
public:
    explicit NetPositiveHandler(const char* preferredApp = kNetPositiveApp);

    // Reads the "META:url" and "META:title" attributes; a file without a
    // title attribute is titled by its name.
    std::unique_ptr<BookmarkRead> ReadBookmark(
        const BDirectory* folder, const char* name, const char* path) const override;
    bool TakeBookmark(BPath* path, uint32 level, BookmarkRead& read) override;

protected:
    // The four attributes (type, preferred application, URL, title), written
    // through the open file; the first error, or B_OK.
    status_t WriteContent(BFile* file, const Bookmark& bookmark) const override;
    // Its own file has its attributes written again.
    ExportOutcome KeepSameBookmark(BFile* file, BDirectory* folder, const std::string& name,
        const char* shown, const Bookmark& bookmark) const override;
    // A bookmark file's URL is its whole "META:url".
    bool ReadExistingUrl(
        const BDirectory* folder, const std::string& name, std::string* url) const override;
    ExportOutcome WriteFailed(
        WriteFailure failure, const char* path, status_t status) const override;

private:
    const char* fPreferredApp;
    // The trace line being written, kept from one bookmark to the next.
    std::string fTrace;
};
