#pragma once
// Where an exported bookmark goes when its file name is already taken.
//
// A taken name holding a bookmark with the same URL is the same bookmark; one
// with another URL, or anything that is not a bookmark, moves the new bookmark
// on to the store's next candidate name. What each name in a row of clashes
// held is remembered, so a folder full of equal titles is never probed again
// from the start.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <ImportExportHandler.h>
#include <SupportDefs.h>

class BDirectory;
class BPath;

// One per folder: the names of different folders never clash.
class FreeNames : public ExportFolderNames {
public:
    // The candidate file path for index 0, 1, 2, ... of the base path.
    using NameFor = std::string (*)(const std::string& base, uint32 index);
    // Creates a new file at the path: B_OK, B_FILE_EXISTS when the name is
    // taken (nothing is changed then), or another error.
    using Create = std::function<status_t(const std::string& path)>;
    // True when the entry at the path is a bookmark; its URL goes to *url.
    using ReadUrl = std::function<bool(const std::string& path, std::string* url)>;

    struct Placement {
        status_t status;  // B_OK, or the error that creating `path` gave
        std::string path;
        bool sameBookmark;  // `path` already holds this URL; nothing was created
    };

    explicit FreeNames(NameFor nameFor);

    // `url` is compared as the store's importer would read it back.
    Placement Place(const std::string& base, const std::string& url, const Create& create,
        const ReadUrl& readUrl);

private:
    // One row of clashing names; every index below firstUnprobed is taken.
    struct Row {
        uint32 firstUnprobed = 0;
        std::unordered_map<std::string, uint32> indexByUrl;
    };

    NameFor fNameFor;
    std::unordered_map<std::string, Row> fRows;
};

// Makes the folder that `path` ends in inside `parent`. An entry of that name
// is reused only when it is a real folder; a file or a link moves the folder
// on to the store's next free name, which `path` then ends in. B_OK with
// *made set to the folder (and *reused true when it was there already), or the error.
status_t MakeFolderUnderFreeName(BDirectory* parent, BPath* path, FreeNames::NameFor nameFor,
    std::unique_ptr<BDirectory>* made, bool* reused = nullptr);
