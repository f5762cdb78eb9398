#pragma once
// A folder: lists its entries and creates new ones.
//
// The folder is held open by a descriptor for the object's lifetime, and by
// its real path for the texts it hands out. Relative path arguments are
// reached through that descriptor and never leave the folder: no "..", and a
// symbolic link at any component is refused (ELOOP), the last one included,
// so what is made or opened is inside the folder even while others change
// the tree. Absolute ones are used as they are, also on a BDirectory never set.
//
// The listing is read in one go by the first GetNextEntry() and handed out in
// the order a file manager shows the names, whatever order the file system
// keeps: the locale's collation, case folded, numbers by their value ("x (2)"
// before "x (10)"), and names that collate alike by their bytes.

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
    // The folder at `path` below `dir`, reached without a link.
    BDirectory(const BDirectory* dir, const char* path);
    ~BDirectory() override;

    status_t SetTo(const char* path);
    status_t SetTo(const BEntry* entry);
    status_t SetTo(const BDirectory* dir, const char* path);
    // The folder that the entry `name` of `dir` finally leads to, a link
    // followed wherever it goes: opened once, and known by the path the
    // kernel gives the open folder, so that what is looked at, walked and
    // named is one folder even while others swap links and folders.
    status_t SetToTarget(const BDirectory* dir, const char* name);
    void Unset() override;

    // The next entry in the order of the names ("." and ".." skipped);
    // B_ENTRY_NOT_FOUND after the last; a failed read of the folder is passed
    // on and stays the answer until Rewind().
    status_t GetNextEntry(BEntry* entry, bool traverse = false);
    // The whole listing at once, in GetNextEntry()'s order, with the type the
    // folder keeps for each name (DT_REG, DT_DIR, DT_LNK, ...; DT_UNKNOWN
    // where it keeps none) and no path built per name. GetNextEntry()'s place
    // is left alone. The names read before a failure are kept, and the
    // failure is returned.
    status_t ListNames(std::vector<std::string>* names, std::vector<unsigned char>* types) const;
    // Starts the listing again; it is read afresh from the file system.
    status_t Rewind();
    // Entries now in the folder, without "." and ".."; leaves the listing's
    // position alone. Negative status on failure.
    int32 CountEntries();

    // The folder itself as an entry, by its real path.
    status_t GetEntry(BEntry* entry) const;

    // B_OK when this process may make entries in the folder; otherwise why
    // not (a read-only file system, no write permission).
    status_t CheckWritable() const;

    // Status of the entry itself (a link, not its target).
    status_t GetStatFor(const char* path, struct stat* st) const;

    // B_FILE_EXISTS when anything of that name exists. dir may be nullptr;
    // otherwise it is set to the new folder through this one's descriptor.
    status_t CreateDirectory(const char* path, BDirectory* dir);
    // Opens the file for reading and writing, creating it if needed. An
    // existing file is reused as it is, never cut (failIfExists false), or
    // gives B_FILE_EXISTS (failIfExists true). file may be nullptr.
    status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);
    // Removes the hidden files that BFile::SetToUnnamed() leaves in this
    // folder where it had to name them and its process was killed before
    // Publish(): plain files of that name pattern only.
    status_t RemoveUnpublished();
    // There is no link class here: link must be nullptr.
    status_t CreateSymLink(const char* path, const char* linkToPath, void* link = nullptr);

private:
    // The absolute form of path, or an error when it is relative and the
    // folder is not set.
    status_t Resolve(const char* path, std::string* full) const;
    status_t ReadListing();
    // Takes the open folder descriptor fd, known by the real path `path`.
    status_t AdoptFolder(int fd, std::string path);

    std::vector<std::string> fNames;
    size_t fNext;
    bool fListed;
    status_t fListStatus;
};
