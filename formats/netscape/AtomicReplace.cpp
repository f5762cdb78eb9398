#include "AtomicReplace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Errors.h>

namespace {

status_t WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
    return B_OK;
}

// Room for ".", ".<pid>", ".<count>" and ".tmp" around the target's name in a
// temporary name, each number at its longest.
constexpr size_t kTemporaryRoom = 1 + 11 + 11 + 4;

// The target's name as its temporary names hold it: cut, never inside a
// character, so that the longest of them is still a name the folder takes.
std::string TemporaryStem(const std::string& leaf)
{
    constexpr size_t kLongest = NAME_MAX - kTemporaryRoom;
    if (leaf.size() <= kLongest)
        return leaf;
    size_t end = kLongest;
    while (end > 0 && (static_cast<unsigned char>(leaf[end]) & 0xC0) == 0x80)
        end--;
    return leaf.substr(0, end);
}

bool IsDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The writer's process id when name is one of the temporary names below for
// this stem (".<stem>.<pid>.<count>.tmp"), else 0.
pid_t WriterOfTemporary(std::string_view name, const std::string& leaf)
{
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() < leaf.size() + 2 + kSuffix.size() || name[0] != '.'
        || name.substr(1, leaf.size()) != leaf || name[leaf.size() + 1] != '.'
        || name.substr(name.size() - kSuffix.size()) != kSuffix)
        return 0;
    const std::string_view middle
        = name.substr(leaf.size() + 2, name.size() - leaf.size() - 2 - kSuffix.size());
    const size_t dot = middle.find('.');
    if (dot == std::string_view::npos || !IsDigits(middle.substr(0, dot))
        || !IsDigits(middle.substr(dot + 1)) || dot > 10)
        return 0;
    const long long pid = std::stoll(std::string(middle.substr(0, dot)));
    return pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// Removes the temporary file name in the folder if its writer is gone: a file
// whose process is dead (in this process's view) and whose lock is free (in
// any process's, across pid namespaces too) was left by a killed replace. A
// file that is not ours, or not a plain file, stays.
void RemoveIfLeftOver(int folderFd, const char* name, pid_t writer)
{
    if (kill(writer, 0) == 0 || errno != ESRCH)
        return;
    const int fd = openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened, named;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid()
        && flock(fd, LOCK_EX | LOCK_NB) == 0
        && fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0
        && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        unlinkat(folderFd, name, 0);
    close(fd);
}

// The temporary files that killed exports into this target left beside it.
void RemoveLeftOverTemporaries(const std::string& folder, const std::string& leaf)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        if (const pid_t writer = WriterOfTemporary(entry->d_name, leaf); writer > 0)
            RemoveIfLeftOver(dirfd(dir), entry->d_name, writer);
    }
    closedir(dir);
}

// A name beside the target that no other writer uses: this process's id and
// a count, tried until one is free. The file is locked while it is written,
// which tells a later replace that its writer is still at work.
int CreateTemporary(const std::string& folder, const std::string& leaf, std::string* name)
{
    static std::atomic<unsigned> sCount { 0 };
    for (int attempt = 0; attempt < 100; attempt++) {
        *name = folder + "/." + leaf + "." + std::to_string(getpid()) + "."
            + std::to_string(sCount.fetch_add(1)) + ".tmp";
        // The umask applies to the 0666, as it does for any new file.
        const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
            const int error = errno;
            close(fd);
            unlink(name->c_str());
            errno = error;
            return -1;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

status_t ReplaceFileAtomically(const std::string& path, std::string_view content)
{
    const std::string folder = FolderOf(path);
    const size_t slash = path.rfind('/');
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat existing;
    const bool replaces = stat(path.c_str(), &existing) == 0;
    const std::string stem = TemporaryStem(leaf);
    RemoveLeftOverTemporaries(folder, stem);

    std::string temporary;
    const int fd = CreateTemporary(folder, stem, &temporary);
    if (fd < 0)
        return errno;
    status_t status = WriteAll(fd, content);
    // The replaced file's owner stays where this process may keep it (root
    // exporting into a user's file, which the user could not read otherwise);
    // anyone else's replace is theirs, as an editor's save is.
    if (status == B_OK && replaces && (existing.st_uid != geteuid() || existing.st_gid != getegid())
        && fchown(fd, existing.st_uid, existing.st_gid) != 0 && errno != EPERM)
        status = errno;
    if (status == B_OK && replaces && fchmod(fd, existing.st_mode & 07777) != 0)
        status = errno;
    if (status == B_OK && fsync(fd) != 0)
        status = errno;
    if (close(fd) != 0 && status == B_OK)
        status = errno;
    if (status == B_OK && rename(temporary.c_str(), path.c_str()) != 0)
        status = errno;
    if (status != B_OK) {
        unlink(temporary.c_str());
        return status;
    }
    // The rename itself reaches the disk with the folder's own flush.
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return B_OK;
}
