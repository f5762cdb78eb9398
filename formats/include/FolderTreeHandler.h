#pragma once
// What the stores kept as a folder tree share: one entry per bookmark, one
// folder per folder. Import and Export are the two folder walks; a folder is
// a record of its name, and made under the store's next free name; a
// bookmark is written whole into a file without a name and then published
// under the store's next free name. Each store says how its bookmark file is
// read and written and how a name is made.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <ImportExportHandler.h>

#include "FreeNames.h"

class BDirectory;
class BFile;

class FolderTreeHandler : public ImportExportHandler {
public:
    ~FolderTreeHandler() override;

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
    // The export walk in look-only mode: folders are opened, never made, and
    // names are taken in memory only.
    bool Preview(const BPath& path, std::vector<ExportOutcome>* outcomes) override;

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
    // A folder of the destination as a preview reads it ahead, on workers:
    // its names, and the URL of each that is one of the store's bookmarks.
    struct Listing;
    class Lister;
    // What a preview took as made in one folder, by the walk's path of it:
    // the bookmark names with their URLs, and the folders not on disk; and
    // for a folder that is there, what it holds.
    struct Looked {
        std::unordered_map<std::string, std::string> bookmarks;
        std::unordered_set<std::string> folders;
        bool listed = false;               // it is there, and read ahead
        const Listing* listing = nullptr;  // once the walk needed it
    };
    using LookedFolders = std::unordered_map<std::string, Looked>;

    // The folder at `path` (open as `folder`) as read ahead; waits for it.
    const Listing& Listed(Looked& looked, const std::string& path, const BDirectory* folder) const;
    ExportOutcome LookAtFolder(BDirectory* parent, BPath* path, std::unique_ptr<BDirectory>* made);
    ExportOutcome LookAtBookmark(
        BDirectory* folder, const BPath& path, const Bookmark& bookmark, FreeNames* names) const;
    // What became of a bookmark whose name was placed, in the export and in its preview alike.
    ExportOutcome Placed(const FreeNames::Placement& placement, const BPath& path) const;

    FreeNames::NameFor fBookmarkName;
    FreeNames::NameFor fFolderName;
    UrlFor fUrlAsWritten;
    size_t fBookmarkNameLength;
    size_t fFolderNameLength;
    // Set only while a preview runs, which is on one thread.
    std::unique_ptr<LookedFolders> fLooked;
    std::unique_ptr<Lister> fLister;
};
