#pragma once
// What the stores kept as a folder tree share: one entry per bookmark, one
// folder per folder. Import and Export are the two folder walks; a folder is
// a record of its name, and made under the store's next free name; a
// bookmark is written whole into a file without a name and then published
// under the store's next free name. Each store says how its bookmark file is
// read and written and how a name is made.

#include <string>

#include <ImportExportHandler.h>

#include "FreeNames.h"

class BDirectory;
class BFile;

class FolderTreeHandler : public ImportExportHandler {
public:
    bool ImportBookmark(
        const BDirectory* folder, const char* name, BPath* path, bool isDir, uint32 level) override;
    bool Import(BPath* path) override;
    bool Export(BPath* path) override;

    // A name holds at most 255 bytes; the title keeps what the longest
    // clash suffix and the extension leave of them.
    size_t ExportNameLength(bool isDir) const override;
    std::unique_ptr<ExportFolderNames> NewFolderNames() const override;
    ExportOutcome MakeFolder(BDirectory* parent, status_t parentFailure, BPath* path,
        const Bookmark& record, std::unique_ptr<BDirectory>* made) override;
    // The bookmark's file made without a name and written whole.
    std::unique_ptr<PreparedBookmark> PrepareBookmark(
        BDirectory* folder, const Bookmark& bookmark) const override;
    ExportOutcome WriteBookmark(BDirectory* folder, status_t folderFailure, const BPath& path,
        const Bookmark& bookmark, ExportFolderNames* names,
        PreparedBookmark* prepared) const override;

protected:
    // The URL as an import would read it back from what WriteContent writes.
    using UrlFor = std::string (*)(const char* url);

    // The names a bookmark's file and a folder take, by their index in a row
    // of clashes, and the URL a bookmark is compared by.
    FolderTreeHandler(
        FreeNames::NameFor bookmarkName, FreeNames::NameFor folderName, UrlFor urlAsWritten);

    // Where writing a bookmark stopped, for the store's alert.
    enum class WriteFailure {
        NoFolder,    // the folder it goes into is missing
        NotWritten,  // its content could not be written
        NotCreated,  // no name could be given to it
    };

    // Writes the bookmark's content into the new, still unnamed `file`; B_OK or the error.
    virtual status_t WriteContent(BFile* file, const Bookmark& bookmark) const = 0;
    // True when the entry `name` in folder is one of the store's bookmark
    // files; its URL, read as the URL it is compared with is made, goes to *url.
    virtual bool ReadExistingUrl(
        const BDirectory* folder, const std::string& name, std::string* url) const = 0;
    // The alert for a failed write of the bookmark at `path`.
    virtual ExportOutcome WriteFailed(
        WriteFailure failure, const char* path, status_t status) const = 0;
    // What becomes of the same bookmark found under `name` in folder
    // (`shown` for the user); `file` is free for the store's use. Unless the
    // store can update it: left as it is, with a trace line.
    virtual ExportOutcome KeepSameBookmark(BFile* file, BDirectory* folder, const std::string& name,
        const char* shown, const Bookmark& bookmark) const;

    // The store's alert for a failed write, counted as a failure with its error.
    ExportOutcome Failed(WriteFailure failure, const char* path, status_t status) const;

private:
    FreeNames::NameFor fBookmarkName;
    FreeNames::NameFor fFolderName;
    UrlFor fUrlAsWritten;
    size_t fBookmarkNameLength;
    size_t fFolderNameLength;
};
