#pragma once
// A folder: lists its entries and creates new ones.
//
// The folder is held by its real path (links resolved). SetTo opens it once to
// check that it can be read; that descriptor is closed as soon as the listing
// has been read in, which the first GetNextEntry() does in one go, so a deep
// walk holds no descriptor per level. Relative path arguments count from the
// folder; absolute ones are used as they are, also on a BDirectory never set.

#include <string>
#include <vector>

#include <Entry.h>
#include <File.h>
#include <Node.h>

class BDirectory : public BNode {
public:
    BDirectory();
    BDirectory(const char* path);
    BDirectory(const BEntry* entry);
    ~BDirectory() override;

    status_t SetTo(const char* path);
    status_t SetTo(const BEntry* entry);
    void Unset() override;

    // The next entry in the folder's own order ("." and ".." skipped);
    // B_ENTRY_NOT_FOUND after the last; a failed read of the folder is passed
    // on and stays the answer until Rewind().
    status_t GetNextEntry(BEntry* entry, bool traverse = false);
    // Starts the listing again; it is read afresh from the file system.
    status_t Rewind();
    // Entries now in the folder, without "." and ".."; leaves the listing's
    // position alone. Negative status on failure.
    int32 CountEntries();

    // Status of the entry itself (a link, not its target).
    status_t GetStatFor(const char* path, struct stat* st) const;

    // B_FILE_EXISTS when anything of that name exists. dir may be nullptr.
    status_t CreateDirectory(const char* path, BDirectory* dir);
    // Opens the file for reading and writing, creating it if needed. An
    // existing file is reused as it is, never cut (failIfExists false), or
    // gives B_FILE_EXISTS (failIfExists true). file may be nullptr.
    status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);
    // There is no link class here: link must be nullptr.
    status_t CreateSymLink(const char* path, const char* linkToPath, void* link = nullptr);

private:
    // The absolute form of path, or an error when it is relative and the
    // folder is not set.
    status_t Resolve(const char* path, std::string* full) const;
    status_t ReadListing();

    int fListFd; // open from SetTo until the listing has been read
    std::vector<std::string> fNames;
    size_t fNext;
    bool fListed;
    status_t fListStatus;
};
