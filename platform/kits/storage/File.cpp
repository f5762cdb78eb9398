/*
 * Opens files by path or within a folder, reads and writes them, and creates files that get a name
 * only once their content is ready. Each way of opening begins with Unset, then hands the new
 * descriptor to BNode through Adopt and records the access mode, or stores the error as the
 * status. For an unpublished file, fUnnamedDirFd holds the target folder and fTemporaryName its
 * hidden name, if it needed one. Publish gives such a file its final name and clears both; Unset
 * before that discards it. Reads, writes and seeks return a count or position, or a negated error
 * code.
 */
#include "File.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>

#include "Beneath.h"
#include "Directory.h"
#include "Entry.h"
#include "PathText.h"

namespace {

// Both access bits set at once would fall to the read-only default, so the SetTo methods refuse
// that mode beforehand. As an example, B_WRITE_ONLY with B_CREATE_FILE and B_ERASE_FILE gives
// O_CLOEXEC, O_WRONLY, O_CREAT and O_TRUNC.
int OpenFlags(uint32 openMode)
{
    int flags = O_CLOEXEC;
    switch (openMode & B_ACCESS_MODE_MASK) {
    case B_WRITE_ONLY:
        flags |= O_WRONLY;
        break;
    case B_READ_WRITE:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (openMode & B_CREATE_FILE) {
        flags |= O_CREAT;
        // O_EXCL has a defined meaning for ordinary files only together with O_CREAT, so
        // B_FAIL_IF_EXISTS without B_CREATE_FILE is ignored.
        if (openMode & B_FAIL_IF_EXISTS)
            flags |= O_EXCL;
    }
    if (openMode & B_ERASE_FILE)
        flags |= O_TRUNC;
    if (openMode & B_OPEN_AT_END)
        flags |= O_APPEND;
    return flags;
}

}  // namespace

BFile::BFile() : fMode(0) { }

BFile::BFile(const char* path, uint32 openMode) : fMode(0)
{
    SetTo(path, openMode);
}

BFile::BFile(const entry_ref* ref, uint32 openMode) : fMode(0)
{
    SetTo(ref, openMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode) : fMode(0)
{
    SetTo(dir, path, openMode);
}

BFile::~BFile()
{
    // Runs while BFile's own fields still exist, so that a file not yet published loses its hidden
    // name too.
    BFile::Unset();
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
    // Whatever was open is given up first, so a failed SetTo leaves the object without a file
    // instead of with the previous one.
    Unset();
    std::string absolute;
    status_t status = (openMode & B_ACCESS_MODE_MASK) == B_ACCESS_MODE_MASK
        ? B_BAD_VALUE
        : storage_path::Absolute(path, &absolute);
    int fd = -1;
    if (status == B_OK) {
        do
            fd = open(absolute.c_str(), OpenFlags(openMode), 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            status = errno;
    }
    if (status == B_OK) {
        // Linux opens a folder for reading without complaint; a file it is not.
        struct stat st;
        if (fstat(fd, &st) != 0)
            status = errno;
        else if (S_ISDIR(st.st_mode))
            status = B_IS_A_DIRECTORY;
        // The descriptor has not been adopted yet, so it has to be closed here. The status was
        // taken from errno earlier, as close may change errno.
        if (status != B_OK)
            close(fd);
    }
    if (status != B_OK) {
        SetStatus(status);
        return status;
    }
    Adopt(fd, false, std::move(absolute));
    fMode = openMode;
    return B_OK;
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
    if (ref == nullptr || ref->path() == nullptr) {
        Unset();
        SetStatus(B_BAD_VALUE);
        return B_BAD_VALUE;
    }
    return SetTo(ref->path(), openMode);
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
    Unset();
    const BNode* folder = dir;
    if (folder == nullptr || folder->InitCheck() != B_OK || path == nullptr
        || (openMode & B_ACCESS_MODE_MASK) == B_ACCESS_MODE_MASK) {
        SetStatus(B_BAD_VALUE);
        return B_BAD_VALUE;
    }
    // O_NONBLOCK: a FIFO swapped in for the file must not hang the open.
    int fd = storage_fd::OpenBeneath(
        DescriptorOf(folder), path, OpenFlags(openMode) | O_NONBLOCK | O_NOCTTY, 0666);
    status_t status = fd < 0 ? errno : B_OK;
    if (status == B_OK) {
        struct stat st;
        // Stricter than opening by plain path: FIFOs, devices and sockets are turned away as well
        // as folders. The check is made on the open descriptor, so it holds for the file that was
        // opened even if the name has since moved to another.
        if (fstat(fd, &st) != 0)
            status = errno;
        else if (S_ISDIR(st.st_mode))
            status = B_IS_A_DIRECTORY;
        else if (!S_ISREG(st.st_mode))
            status = B_BAD_VALUE;
        // O_NONBLOCK stays: on a plain file it changes nothing.
        if (status != B_OK)
            close(fd);
    }
    if (status != B_OK) {
        SetStatus(status);
        return status;
    }
    Adopt(fd, false, storage_path::Join(PathOf(folder), path));
    fMode = openMode;
    return B_OK;
}

namespace {

// A folder removed while it is open takes no new entries, whatever the call
// says; "not there" is what the user should hear.
bool FolderIsGone(int dirFd)
{
    // fstat may overwrite errno, and callers pick between B_ENTRY_NOT_FOUND and errno right after
    // this call, so the earlier error is put back. If fstat itself fails, the folder is not
    // reported as gone.
    const int error = errno;
    struct stat st;
    const bool gone = fstat(dirFd, &st) == 0 && st.st_nlink == 0;
    errno = error;
    return gone;
}

}  // namespace

status_t BFile::SetToNameless(const BDirectory* dir)
{
    Unset();
    const BNode* folder = dir;
    if (folder == nullptr || folder->InitCheck() != B_OK) {
        SetStatus(B_BAD_VALUE);
        return B_BAD_VALUE;
    }
    const int folderFd = DescriptorOf(folder);
    // Without O_EXCL, so that the file can be linked in through /proc/self/fd,
    // which needs no privilege (AT_EMPTY_PATH would).
    int fd;
    do
        fd = openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        // Linked in by the folder's own descriptor: the caller keeps dir open until then.
        Adopt(fd, false, PathOf(folder));
        fMode = B_READ_WRITE;
        // Borrowed, not duplicated: fOwnsUnnamedDirFd stays false so that neither Publish nor
        // Unset closes the folder's descriptor. The empty fTemporaryName tells Publish to link the
        // file in instead of renaming it.
        fUnnamedDirFd = folderFd;
        fOwnsUnnamedDirFd = false;
        return B_OK;
    }
    const int tmpfileError = errno;
    // These errors mean that the file system or kernel has no O_TMPFILE. EISDIR belongs here
    // because the flag includes O_DIRECTORY, so a kernel that doesn't know it sees a folder opened
    // for writing. SetToUnnamed takes B_UNSUPPORTED as its cue to use a hidden name.
    if (tmpfileError == EOPNOTSUPP || tmpfileError == EISDIR || tmpfileError == EINVAL) {
        SetStatus(B_UNSUPPORTED);
        return B_UNSUPPORTED;
    }
    const status_t status = FolderIsGone(folderFd) ? B_ENTRY_NOT_FOUND : tmpfileError;
    SetStatus(status);
    return status;
}

status_t BFile::SetToUnnamed(const BDirectory* dir)
{
    // Success and real errors both end here. B_UNSUPPORTED is returned only after dir has been
    // checked, so the code below uses it without checking again.
    if (const status_t status = SetToNameless(dir); status != B_UNSUPPORTED)
        return status;
    const BNode* folder = dir;
    const int folderFd = DescriptorOf(folder);
    int fd = -1;
    // A hidden name has to be removed again, maybe after dir is gone: a descriptor of our own.
    const int dirFd = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (dirFd < 0) {
        SetStatus(errno);
        return errno;
    }
    std::string temporary;
    {
        // No unnamed files here: a hidden name, which the next export removes if this one is killed.
        static thread_local std::mt19937_64 random { std::random_device {}() };
        for (int attempt = 0; attempt < 100; attempt++) {
            // The number takes 16 hex digits and the closing zero one byte, which leaves 23 bytes
            // for prefix and suffix together.
            char name[40];
            std::snprintf(name, sizeof(name), "%s%016llx%s", storage_fd::kTemporaryPrefix,
                static_cast<unsigned long long>(random()), storage_fd::kTemporarySuffix);
            do
                fd = openat(dirFd, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            while (fd < 0 && errno == EINTR);
            if (fd >= 0) {
                temporary = name;
                break;
            }
            // Only a name already in use is worth another random number; any other error would
            // come back on each try. O_EXCL makes sure that an existing file is reported and not
            // opened.
            if (errno != EEXIST)
                break;
        }
    }
    if (fd < 0) {
        // Worked out before close, which could replace the errno left by the last openat.
        const status_t status = FolderIsGone(dirFd) ? B_ENTRY_NOT_FOUND : errno;
        close(dirFd);
        SetStatus(status);
        return status;
    }
    Adopt(fd, false, PathOf(folder));
    fMode = B_READ_WRITE;
    fUnnamedDirFd = dirFd;
    fOwnsUnnamedDirFd = true;
    fTemporaryName = std::move(temporary);
    return B_OK;
}

status_t BFile::Publish(const char* name)
{
    // A file opened by SetTo, or published already, has no fUnnamedDirFd and is refused. The name
    // must be a single component, since it is created directly in that folder.
    if (InitCheck() != B_OK || fUnnamedDirFd < 0)
        return B_NO_INIT;
    if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr)
        return B_BAD_VALUE;
    int result;
    if (fTemporaryName.empty()) {
        // AT_EMPTY_PATH needs a capability that ordinary users lack; the link
        // through /proc needs none. The first refusal settles it for the run.
        static std::atomic<bool> emptyPathWorks { true };
        result = -1;
        if (emptyPathWorks.load(std::memory_order_relaxed)) {
            result = linkat(Descriptor(), "", fUnnamedDirFd, name, AT_EMPTY_PATH);
            // linkat reports ENOENT for the missing capability, but also when the folder has been
            // removed. Only the first says anything about later calls, so a removed folder must
            // not switch the flag off. Relaxed order is enough, as the flag guards no other data.
            if (result != 0 && errno == ENOENT && !FolderIsGone(fUnnamedDirFd))
                emptyPathWorks.store(false, std::memory_order_relaxed);
        }
        // An error such as EEXIST leaves the flag set and goes to the caller without a second
        // attempt.
        if (result != 0 && !emptyPathWorks.load(std::memory_order_relaxed)) {
            // "/proc/self/fd/" is 14 characters, a descriptor at most 10 digits, and the closing
            // zero makes 25 bytes.
            char link[32];
            std::snprintf(link, sizeof(link), "/proc/self/fd/%d", Descriptor());
            // The /proc entry is itself a symbolic link. AT_SYMLINK_FOLLOW makes linkat name the
            // open file behind it instead of the link.
            result = linkat(AT_FDCWD, link, fUnnamedDirFd, name, AT_SYMLINK_FOLLOW);
        }
    } else {
        // RENAME_NOREPLACE gives the same promise as linkat: an existing file of that name stays
        // and the call fails with EEXIST.
        result = renameat2(
            fUnnamedDirFd, fTemporaryName.c_str(), fUnnamedDirFd, name, RENAME_NOREPLACE);
    }
    // Nothing has been cleared at this point, so after a failure the file is still unpublished and
    // can be tried under another name.
    if (result != 0)
        return FolderIsGone(fUnnamedDirFd) ? B_ENTRY_NOT_FOUND : errno;
    // Until now the node's path is that of the folder. It is read before Adopt replaces it with
    // the file's full path.
    const std::string folder = NodePath();
    if (fOwnsUnnamedDirFd)
        close(fUnnamedDirFd);
    fUnnamedDirFd = -1;
    fTemporaryName.clear();
    // Known by its name from now on.
    Adopt(Descriptor(), false, storage_path::Join(folder, name));
    return B_OK;
}

void BFile::Unset()
{
    if (fUnnamedDirFd >= 0) {
        // Never published: the hidden name goes with it.
        if (!fTemporaryName.empty())
            unlinkat(fUnnamedDirFd, fTemporaryName.c_str(), 0);
        if (fOwnsUnnamedDirFd)
            close(fUnnamedDirFd);
    }
    fUnnamedDirFd = -1;
    fTemporaryName.clear();
    BNode::Unset();
    fMode = 0;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return -B_NO_INIT;
    // One read, repeated only when a signal interrupts it. The count may be less than size, and 0
    // for a nonzero size means the end of the file.
    ssize_t result;
    do
        result = read(Descriptor(), buffer, size);
    while (result < 0 && errno == EINTR);
    return result < 0 ? -static_cast<ssize_t>(errno) : result;
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return -B_NO_INIT;
    // pread leaves the file's own position alone, so ReadAt doesn't disturb a sequence of Read
    // calls.
    ssize_t result;
    do
        result = pread(Descriptor(), buffer, size, position);
    while (result < 0 && errno == EINTR);
    return result < 0 ? -static_cast<ssize_t>(errno) : result;
}

namespace {

// Repeats a write call over short writes and interruptions. position < 0: the
// file's own position.
ssize_t WriteAll(int fd, const void* buffer, size_t size, off_t position)
{
    const char* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t result = position < 0
            ? write(fd, bytes + done, size - done)
            : pwrite(fd, bytes + done, size - done, position + static_cast<off_t>(done));
        if (result < 0) {
            if (errno == EINTR)
                continue;
            // Bytes already written count for more than the error. If 4096 of 10000 bytes go
            // through and the next write fails, the result is 4096, so callers must compare it
            // with size to notice.
            return done > 0 ? static_cast<ssize_t>(done) : -static_cast<ssize_t>(errno);
        }
        // A write that takes nothing would otherwise repeat forever.
        if (result == 0)
            break;
        done += static_cast<size_t>(result);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

ssize_t BFile::Write(const void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return -B_NO_INIT;
    return WriteAll(Descriptor(), buffer, size, -1);
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return -B_NO_INIT;
    // WriteAll reads a negative position as "use the file's own", so one from a caller has to be
    // stopped here.
    if (position < 0)
        return -B_BAD_VALUE;
    return WriteAll(Descriptor(), buffer, size, position);
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
    if (InitCheck() != B_OK)
        return -B_NO_INIT;
    // seekMode goes to lseek unchanged, so it has to be one of the system's SEEK_ values.
    off_t result = lseek(Descriptor(), position, static_cast<int>(seekMode));
    return result < 0 ? -static_cast<off_t>(errno) : result;
}

off_t BFile::Position() const
{
    if (InitCheck() != B_OK)
        return -B_NO_INIT;
    off_t result = lseek(Descriptor(), 0, SEEK_CUR);
    return result < 0 ? -static_cast<off_t>(errno) : result;
}

status_t BFile::GetSize(off_t* size) const
{
    if (size == nullptr)
        return B_BAD_VALUE;
    struct stat st;
    // On failure *size keeps its old value.
    if (status_t status = GetStat(&st); status != B_OK)
        return status;
    *size = st.st_size;
    return B_OK;
}

status_t BFile::SetSize(off_t size)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (size < 0)
        return B_BAD_VALUE;
    int result;
    // Growing the file fills the new part with zeros. The file's position stays put, even when the
    // new end lies before it.
    do
        result = ftruncate(Descriptor(), size);
    while (result < 0 && errno == EINTR);
    return result == 0 ? B_OK : errno;
}

bool BFile::IsReadable() const
{
    // Tells how the file was opened, not what its permissions allow. InitCheck is needed because
    // fMode is 0 for an unset file too, which would pass the mode test.
    return InitCheck() == B_OK && (fMode & B_ACCESS_MODE_MASK) != B_WRITE_ONLY;
}

bool BFile::IsWritable() const
{
    return InitCheck() == B_OK && (fMode & B_ACCESS_MODE_MASK) != B_READ_ONLY;
}
