/*
 * Lists a folder and makes new folders, files and links below it, through POSIX calls whose errno
 * becomes the returned status. A successful SetTo leaves an open descriptor in fListFd; the first
 * GetNextEntry has ReadListing take it over and fill fNames, and later calls only step fNext
 * through that list. After a Rewind the folder is opened again by its path. Methods that take a
 * path turn it into an absolute one with Resolve before they touch the file system.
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

#include "PathText.h"

namespace {

// O_DIRECTORY makes the open fail with ENOTDIR on anything but a folder. On failure errno is still
// that of open, and callers read it at once.
int OpenFolder(const char* path)
{
    int fd;
    do
        fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// True for "." and "..", false for ".a" and "...". The tests run left to right and stop early, so
// nothing past the closing NUL is read.
bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Reads a folder's names in its own order from fd, which it closes. The names
// read before a failure are kept.
status_t ReadNames(int fd, std::vector<std::string>* names)
{
    // On success dir owns fd and closedir closes it; on failure fd still has to be closed here,
    // after errno is saved, since close may change it.
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        status_t status = errno;
        close(fd);
        return status;
    }
    status_t status = B_OK;
    for (;;) {
        // readdir returns null both at the end and on failure, and sets errno only on failure.
        // Cleared before each call, it is still 0 at a plain end.
        errno = 0;
        struct dirent* entry = readdir(dir);
        if (entry == nullptr) {
            status = errno;
            break;
        }
        if (!IsDotOrDotDot(entry->d_name))
            names->emplace_back(entry->d_name);
    }
    closedir(dir);
    return status;
}

} // namespace

BDirectory::BDirectory()
    : fListFd(-1), fNext(0), fListed(false), fListStatus(B_OK)
{
}

BDirectory::BDirectory(const char* path)
    : BDirectory()
{
    SetTo(path);
}

BDirectory::BDirectory(const BEntry* entry)
    : BDirectory()
{
    SetTo(entry);
}

BDirectory::~BDirectory()
{
    // Still open only if no listing was read since SetTo, as ReadListing sets fListFd to -1.
    if (fListFd >= 0)
        close(fListFd);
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
        // fd is not in fListFd yet, so Unset and the destructor would not close it.
        close(fd);
        SetStatus(status);
        return status;
    }
    Adopt(-1, false, std::move(real));
    fListFd = fd;
    return B_OK;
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
        Adopt(-1, false, entry->Path());
        fListFd = fd;
        return B_OK;
    }
    std::string path = entry->Path();
    return SetTo(path.c_str());
}

void BDirectory::Unset()
{
    if (fListFd >= 0)
        close(fListFd);
    fListFd = -1;
    fNames.clear();
    fNext = 0;
    fListed = false;
    fListStatus = B_OK;
    BNode::Unset();
}

status_t BDirectory::ReadListing()
{
    // The descriptor leaves the member first because ReadNames closes it; a number left in fListFd
    // would be closed a second time by Unset or the destructor.
    int fd = fListFd;
    fListFd = -1;
    fNames.clear();
    fNext = 0;
    // Set before the outcome is known, so that a failed read is not tried again on each
    // GetNextEntry.
    fListed = true;
    if (fd < 0)
        fd = OpenFolder(NodePath().c_str());
    fListStatus = fd < 0 ? errno : ReadNames(fd, &fNames);
    return fListStatus;
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (entry == nullptr)
        return B_BAD_VALUE;
    if (!fListed)
        ReadListing();
    // Names read before a failure are handed out first: with three names and then EIO, three calls
    // succeed and the later ones return EIO.
    if (fNext >= fNames.size())
        return fListStatus != B_OK ? fListStatus : B_ENTRY_NOT_FOUND;
    // fNext moves on before the entry is set, so an entry that cannot be set does not hold up the
    // walk.
    std::string path = storage_path::Join(NodePath(), fNames[fNext++]);
    if (traverse)
        return entry->SetTo(path.c_str(), true);
    entry->SetResolved(std::move(path));
    return B_OK;
}

status_t BDirectory::Rewind()
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    // The descriptor from SetTo goes too, even if unread, so the next listing always comes from a
    // new open.
    if (fListFd >= 0)
        close(fListFd);
    fListFd = -1;
    fNames.clear();
    fNext = 0;
    fListed = false;
    fListStatus = B_OK;
    return B_OK;
}

int32 BDirectory::CountEntries()
{
    if (InitCheck() != B_OK)
        return -B_NO_INIT;
    // Reads through a descriptor and a list of its own, which leaves fNames and fNext alone but
    // costs a full read of the folder per call.
    int fd = OpenFolder(NodePath().c_str());
    if (fd < 0)
        return -errno;
    std::vector<std::string> names;
    if (status_t status = ReadNames(fd, &names); status != B_OK)
        return -status;
    return static_cast<int32>(names.size());
}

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
    // Checked only after the absolute case, which needs no folder. The join is plain text:
    // "a/../b" in "/home" gives "/home/a/../b".
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    *full = storage_path::Join(NodePath(), path);
    return B_OK;
}

status_t BDirectory::GetStatFor(const char* path, struct stat* st) const
{
    if (st == nullptr)
        return B_BAD_VALUE;
    std::string full;
    if (status_t status = Resolve(path, &full); status != B_OK)
        return status;
    return lstat(full.c_str(), st) == 0 ? B_OK : errno;
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
    std::string full;
    if (status_t status = Resolve(path, &full); status != B_OK)
        return status;
    // The umask cuts 0777 down. Only the last component is made; a missing parent gives ENOENT.
    if (mkdir(full.c_str(), 0777) != 0)
        return errno;
    // An error from here means that the folder was made but dir could not be set to it; the folder
    // stays.
    return dir != nullptr ? dir->SetTo(full.c_str()) : B_OK;
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
    std::string full;
    if (status_t status = Resolve(path, &full); status != B_OK)
        return status;
    // Never B_ERASE_FILE: a file that is there already keeps its data.
    uint32 mode = B_READ_WRITE | B_CREATE_FILE;
    if (failIfExists)
        mode |= B_FAIL_IF_EXISTS;
    if (file != nullptr)
        return file->SetTo(full.c_str(), mode);
    BFile created(full.c_str(), mode);
    return created.InitCheck();
}

status_t BDirectory::CreateSymLink(const char* path, const char* linkToPath, void* link)
{
    if (linkToPath == nullptr || link != nullptr)
        return B_BAD_VALUE;
    std::string full;
    if (status_t status = Resolve(path, &full); status != B_OK)
        return status;
    // linkToPath is stored as given, neither resolved nor checked, so a link to nothing can be
    // made.
    return symlink(linkToPath, full.c_str()) == 0 ? B_OK : errno;
}
