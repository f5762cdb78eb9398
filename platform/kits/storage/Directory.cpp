/*
 * Opens a folder, lists it and creates entries in it, working through a held descriptor where the
 * path is relative. The SetTo forms open the new folder and pass descriptor and path to
 * AdoptFolder; a failure is recorded with SetStatus. GetNextEntry walks a sorted snapshot, taken
 * when first needed and dropped by Rewind or Unset, while ListNames and CountEntries read the
 * folder afresh. GetStatFor, CreateDirectory and CreateSymLink reach relative paths below the
 * descriptor and absolute ones by the path itself.
 */
#include "Directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "Beneath.h"
#include "NameOrder.h"
#include "PathText.h"

namespace {

int OpenFolder(const char* path)
{
    int fd;
    do
        fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Reads the names of the folder open at folderFd, in the file system's order,
// and, when asked, the type the folder keeps for each (DT_UNKNOWN where it
// keeps none). Read straight from the descriptor from the listing's start:
// no second descriptor and no stream buffer for each folder listed. The
// names read before a failure are kept.
status_t ReadNames(
    int folderFd, std::vector<std::string>* names, std::vector<unsigned char>* types = nullptr)
{
    // An earlier listing left the descriptor's position at the end; without this a second one
    // would come out empty. The position is shared, so two threads must not list through one
    // descriptor at once.
    if (lseek(folderFd, 0, SEEK_SET) < 0)
        return errno;
    alignas(struct dirent64) char buffer[32768];
    for (;;) {
        const ssize_t got = getdents64(folderFd, buffer, sizeof(buffer));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return B_OK;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            // Skipped before either vector grows, so names and types stay index for index alike.
            if (IsDotOrDotDot(entry->d_name))
                continue;
            names->emplace_back(entry->d_name);
            if (types != nullptr)
                types->push_back(entry->d_type);
        }
    }
}

}  // namespace

BDirectory::BDirectory() : fNext(0), fListed(false), fListStatus(B_OK) { }

BDirectory::BDirectory(const char* path) : BDirectory()
{
    SetTo(path);
}

BDirectory::BDirectory(const BEntry* entry) : BDirectory()
{
    SetTo(entry);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path) : BDirectory()
{
    SetTo(dir, path);
}

BDirectory::~BDirectory() = default;

// Takes over fd: the callers close it only on paths that do not get here.
status_t BDirectory::AdoptFolder(int fd, std::string path)
{
    Adopt(fd, false, std::move(path));
    return B_OK;
}

status_t BDirectory::SetTo(const char* path)
{
    Unset();
    std::string absolute;
    if (status_t status = storage_path::Absolute(path, &absolute); status != B_OK) {
        SetStatus(status);
        return status;
    }
    int fd = OpenFolder(absolute.c_str());
    if (fd < 0) {
        status_t status = errno;
        SetStatus(status);
        return status;
    }
    std::string real;
    if (status_t status = storage_path::RealFolder(absolute, &real); status != B_OK) {
        // Not adopted yet, so nothing else would close it.
        close(fd);
        SetStatus(status);
        return status;
    }
    return AdoptFolder(fd, std::move(real));
}

status_t BDirectory::SetTo(const BEntry* entry)
{
    if (entry == nullptr || entry->InitCheck() != B_OK) {
        Unset();
        status_t status = entry == nullptr ? B_BAD_VALUE : entry->InitCheck();
        SetStatus(status);
        return status;
    }
    // An entry's folder part is resolved already; only a link at its end is left.
    if (!entry->IsSymLink()) {
        Unset();
        int fd = OpenFolder(entry->Path());
        if (fd < 0) {
            status_t status = errno;
            SetStatus(status);
            return status;
        }
        return AdoptFolder(fd, entry->Path());
    }
    std::string path = entry->Path();
    // A link goes through the path form, which stores the path that RealFolder gives rather than
    // the link's own.
    return SetTo(path.c_str());
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
    // dir may be this: its descriptor is needed until the new one is open.
    if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr) {
        Unset();
        SetStatus(B_BAD_VALUE);
        return B_BAD_VALUE;
    }
    int fd = storage_fd::OpenBeneath(dir->Descriptor(), path, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        // Read before Unset(), whose own calls may change errno.
        status_t status = errno;
        Unset();
        SetStatus(status);
        return status;
    }
    // Built before Unset() clears this, which may be dir. OpenBeneath follows no links, so the
    // joined text has none to resolve below dir.
    std::string joined = storage_path::Join(dir->NodePath(), path);
    storage_path::DropTrailingSlashes(&joined);
    Unset();
    return AdoptFolder(fd, std::move(joined));
}

// Unlike SetTo(dir, path) this follows a link at name, which may lead outside dir. Only a single
// component is taken: "a/b" gives B_BAD_VALUE.
status_t BDirectory::SetToTarget(const BDirectory* dir, const char* name)
{
    if (dir == nullptr || dir->InitCheck() != B_OK || name == nullptr || name[0] == '\0'
        || std::strchr(name, '/') != nullptr) {
        Unset();
        SetStatus(B_BAD_VALUE);
        return B_BAD_VALUE;
    }
    int fd;
    do
        fd = openat(dir->Descriptor(), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        status_t status = errno;
        Unset();
        SetStatus(status);
        return status;
    }
    // Asked of the open descriptor, so the path belongs to the folder that was opened even if the
    // link has changed since.
    std::string real = storage_fd::DescriptorPath(fd);
    if (real.empty() || real[0] != '/') {
        // No /proc to ask: the path resolved now, for the texts only.
        std::string joined = storage_path::Join(dir->NodePath(), name);
        if (storage_path::RealFolder(joined, &real) != B_OK)
            real = std::move(joined);
    }
    Unset();
    return AdoptFolder(fd, std::move(real));
}

void BDirectory::Unset()
{
    fNames.clear();
    fNext = 0;
    fListed = false;
    fListStatus = B_OK;
    BNode::Unset();
}

// Marks the listing as done even when reading fails, so GetNextEntry does not try again on each
// call; the status is kept for after the last name.
status_t BDirectory::ReadListing()
{
    fNames.clear();
    fNext = 0;
    fListed = true;
    fListStatus = ReadNames(Descriptor(), &fNames);
    // The order a file manager shows, whatever order the file system keeps.
    storage_order::SortNames(&fNames);
    return fListStatus;
}

// Names come from the snapshot, so entries created or removed meanwhile do not shift the walk. If
// reading failed after three names, three calls hand those out and the fourth returns the error.
status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (entry == nullptr)
        return B_BAD_VALUE;
    if (!fListed)
        ReadListing();
    if (fNext >= fNames.size())
        return fListStatus != B_OK ? fListStatus : B_ENTRY_NOT_FOUND;
    // fNext moves on before the entry is set, so an entry that fails to resolve is passed over by
    // the next call.
    std::string path = storage_path::Join(NodePath(), fNames[fNext++]);
    if (traverse)
        return entry->SetTo(path.c_str(), true);
    entry->SetResolved(std::move(path));
    return B_OK;
}

// Both vectors must exist and are emptied even on failure. Names read before an error are
// returned, sorted, together with it; types goes to SortNames too, to keep step with names. A walk
// by GetNextEntry is not disturbed.
status_t BDirectory::ListNames(
    std::vector<std::string>* names, std::vector<unsigned char>* types) const
{
    names->clear();
    types->clear();
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    const status_t status = ReadNames(Descriptor(), names, types);
    storage_order::SortNames(names, types);
    return status;
}

// Only forgets the snapshot; the next GetNextEntry reads the folder again.
status_t BDirectory::Rewind()
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    fNames.clear();
    fNext = 0;
    fListed = false;
    fListStatus = B_OK;
    return B_OK;
}

// Reads the folder each time and returns minus the error on failure, so a result below 0 is not a
// count.
int32 BDirectory::CountEntries()
{
    if (InitCheck() != B_OK)
        return -B_NO_INIT;
    std::vector<std::string> names;
    if (status_t status = ReadNames(Descriptor(), &names); status != B_OK)
        return -status;
    return static_cast<int32>(names.size());
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
    if (entry == nullptr)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    entry->SetResolved(NodePath());
    return B_OK;
}

// Absolute paths pass unchanged, even when no folder is set; relative ones need one. With the
// folder "/a", "b" gives "/a/b". Works on text alone and opens nothing.
status_t BDirectory::Resolve(const char* path, std::string* full) const
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (path[0] == '\0')
        return B_ENTRY_NOT_FOUND;
    if (path[0] == '/') {
        full->assign(path);
        return B_OK;
    }
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    *full = storage_path::Join(NodePath(), path);
    return B_OK;
}

// Adding or removing entries takes both write and search permission on the folder, hence W_OK with
// X_OK.
status_t BDirectory::CheckWritable() const
{
    if (InitCheck() != B_OK)
        return InitCheck();
    // The effective ids, as the writes will be made with them; a read-only
    // mount refuses root too.
    return faccessat(Descriptor(), ".", W_OK | X_OK, AT_EACCESS) == 0 ? B_OK : errno;
}

status_t BDirectory::GetStatFor(const char* path, struct stat* st) const
{
    if (st == nullptr || path == nullptr)
        return B_BAD_VALUE;
    if (path[0] == '/' || path[0] == '\0') {
        std::string full;
        if (status_t status = Resolve(path, &full); status != B_OK)
            return status;
        return lstat(full.c_str(), st) == 0 ? B_OK : errno;
    }
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    int parent;
    std::string leaf;
    if (status_t status = storage_fd::OpenParentBeneath(Descriptor(), path, &parent, &leaf);
        status != B_OK)
        return status;
    const int result = fstatat(parent, leaf.c_str(), st, AT_SYMLINK_NOFOLLOW);
    // Saved before CloseUnless(), since close may change errno.
    const status_t status = result == 0 ? B_OK : errno;
    storage_fd::CloseUnless(parent, Descriptor());
    return status;
}

// Makes one level only: the parent must exist, and an existing entry gives EEXIST. The umask
// narrows 0777. With dir given, an error may also come from opening the new folder, which then
// stays.
status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (path[0] == '/' || path[0] == '\0') {
        std::string full;
        if (status_t status = Resolve(path, &full); status != B_OK)
            return status;
        if (mkdir(full.c_str(), 0777) != 0)
            return errno;
        return dir != nullptr ? dir->SetTo(full.c_str()) : B_OK;
    }
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    int parent;
    std::string leaf;
    if (status_t status = storage_fd::OpenParentBeneath(Descriptor(), path, &parent, &leaf);
        status != B_OK)
        return status;
    const status_t status = mkdirat(parent, leaf.c_str(), 0777) == 0 ? B_OK : errno;
    storage_fd::CloseUnless(parent, Descriptor());
    if (status != B_OK)
        return status;
    // dir may be this, which moves it into the new folder; SetTo allows for that.
    return dir != nullptr ? dir->SetTo(this, path) : B_OK;
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
    if (path == nullptr)
        return B_BAD_VALUE;
    // Never B_ERASE_FILE: a file that is there already keeps its data.
    uint32 mode = B_READ_WRITE | B_CREATE_FILE;
    if (failIfExists)
        mode |= B_FAIL_IF_EXISTS;
    if (path[0] == '/' || path[0] == '\0') {
        std::string full;
        if (status_t status = Resolve(path, &full); status != B_OK)
            return status;
        if (file != nullptr)
            return file->SetTo(full.c_str(), mode);
        BFile created(full.c_str(), mode);
        return created.InitCheck();
    }
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (file != nullptr)
        return file->SetTo(this, path, mode);
    BFile created(this, path, mode);
    return created.InitCheck();
}

// linkToPath is stored as given and need not exist; a relative one counts from the link's folder.
// link must be null.
status_t BDirectory::CreateSymLink(const char* path, const char* linkToPath, void* link)
{
    if (linkToPath == nullptr || link != nullptr || path == nullptr)
        return B_BAD_VALUE;
    if (path[0] == '/' || path[0] == '\0') {
        std::string full;
        if (status_t status = Resolve(path, &full); status != B_OK)
            return status;
        return symlink(linkToPath, full.c_str()) == 0 ? B_OK : errno;
    }
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    int parent;
    std::string leaf;
    if (status_t status = storage_fd::OpenParentBeneath(Descriptor(), path, &parent, &leaf);
        status != B_OK)
        return status;
    const status_t status = symlinkat(linkToPath, parent, leaf.c_str()) == 0 ? B_OK : errno;
    storage_fd::CloseUnless(parent, Descriptor());
    return status;
}

// Works from a full list of names read beforehand, so unlinking does not disturb the reading. It
// goes on after a failed removal and returns the first such error; a file already gone is no
// error.
status_t BDirectory::RemoveUnpublished()
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    std::vector<std::string> names;
    if (status_t status = ReadNames(Descriptor(), &names); status != B_OK)
        return status;
    status_t result = B_OK;
    for (const std::string& name : names) {
        struct stat st;
        // The name test comes first, so other entries cost no stat; folders, links and devices
        // with such a name are kept.
        if (!storage_fd::IsTemporaryName(name)
            || fstatat(Descriptor(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(st.st_mode))
            continue;
        if (unlinkat(Descriptor(), name.c_str(), 0) != 0 && errno != ENOENT && result == B_OK)
            result = errno;
    }
    return result;
}
