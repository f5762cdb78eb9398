#include "FileStore.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows at most

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

status_t ReadLink(const std::string& path, std::string* target)
{
    std::string text(256, '\0');
    for (;;) {
        const ssize_t length = readlink(path.c_str(), text.data(), text.size());
        if (length < 0)
            return errno;
        if (static_cast<size_t>(length) < text.size()) {
            text.resize(static_cast<size_t>(length));
            *target = std::move(text);
            return B_OK;
        }
        text.resize(text.size() * 2);
    }
}

// The lock file's name: the target's, cut at a whole character so that the
// dot and ".lock" still fit a name.
std::string LockName(const std::string& leaf)
{
    constexpr size_t kLongest = NAME_MAX - 6;
    size_t end = leaf.size();
    if (end > kLongest) {
        end = kLongest;
        while (end > 0 && (static_cast<unsigned char>(leaf[end]) & 0xC0) == 0x80)
            end--;
    }
    // Built in one string: GCC 12 takes "." + a substring, inlined, for a
    // copy that may overlap (-Wrestrict).
    std::string name;
    name.reserve(end + 6);
    name.push_back('.');
    name.append(leaf, 0, end);
    name.append(".lock");
    return name;
}

}  // namespace

status_t ResolveFileStoreTarget(
    const std::string& chosen, std::string* target, std::string* link, std::string* linkTarget)
{
    std::string current = chosen;
    for (int hops = 0; hops <= kMaxLinks; hops++) {
        struct stat entry;
        if (lstat(current.c_str(), &entry) != 0) {
            // A link that leads nowhere is replaced itself, as a new file is made.
            *target = hops == 0 ? current : chosen;
            return B_OK;
        }
        if (!S_ISLNK(entry.st_mode)) {
            *target = current;
            return B_OK;
        }
        const std::string folder = FolderOf(current);
        std::string next;
        if (status_t status = ReadLink(current, &next); status != B_OK)
            return status;
        struct stat holder;
        if (stat(folder.c_str(), &holder) == 0 && (holder.st_mode & S_ISVTX) != 0
            && (holder.st_mode & S_IWOTH) != 0 && entry.st_uid != geteuid()
            && entry.st_uid != holder.st_uid) {
            *link = current;
            *linkTarget = next;
            return B_NOT_ALLOWED;
        }
        current = next.empty() || next[0] == '/' ? next : folder + "/" + next;
    }
    return B_LINK_LIMIT;
}

FileStoreLock::FileStoreLock(const std::string& target)
    : fPath(FolderOf(target) + "/" + LockName(LeafOf(target))), fStatus(B_OK)
{
    for (;;) {
        // Read-only where another user's lock file may not be written: flock needs no more.
        fFd = open(fPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fFd < 0 && errno == EACCES) {
            fFd = open(fPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            // No lock file and no right to make one: the folder's own refusal.
            if (fFd < 0 && errno == ENOENT)
                errno = EACCES;
        }
        if (fFd < 0) {
            fStatus = errno;
            return;
        }
        int locked;
        do
            locked = flock(fFd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            fStatus = errno;
            close(fFd);
            fFd = -1;
            return;
        }
        // The export before this one removes the lock file as it lets go: a
        // lock won on a file no longer under that name is tried again.
        struct stat held, named;
        if (fstat(fFd, &held) == 0 && lstat(fPath.c_str(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return;
        close(fFd);
    }
}

FileStoreLock::~FileStoreLock()
{
    if (fFd < 0)
        return;
    // Removed while still held, so that no export waits on a file of no name.
    unlink(fPath.c_str());
    close(fFd);
}
