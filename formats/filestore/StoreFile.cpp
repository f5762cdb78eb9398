#include "StoreFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <Errors.h>

#include "FileStore.h"
#include "netscape/AtomicReplace.h"

namespace {

const char* KindOfFile(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "no plain file";
}

StoreStatus NotAFile(const std::string& path, const char* kind, mode_t mode)
{
    return StoreStatus::Failed(
        B_BAD_VALUE, path + " is not " + kind + ": it is " + KindOfFile(mode) + ".");
}

StoreStatus OpenFailed(const std::string& path, int error)
{
    return StoreStatus::Failed(error, "Error opening file " + path + ":\n" + strerror(error));
}

}  // namespace

StoreStatus StoreStatus::Failed(status_t code, std::string message)
{
    return { code, std::move(message) };
}

StoreStatus ReadStoreFile(const std::string& path, const char* kind, std::string* bytes)
{
    bytes->clear();
    // A FIFO would hold the open until something writes to it, and a device
    // is no file of bookmarks; the open does not wait and the kind is checked
    // on what was opened, so nothing swapped in between is read.
    struct stat named;
    if (stat(path.c_str(), &named) == 0) {
        if (S_ISDIR(named.st_mode))
            return OpenFailed(path, EISDIR);
        if (!S_ISREG(named.st_mode))
            return NotAFile(path, kind, named.st_mode);
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return OpenFailed(path, errno);
    struct stat opened;
    StoreStatus status;
    if (fstat(fd, &opened) != 0)
        status = OpenFailed(path, errno);
    else if (!S_ISREG(opened.st_mode))
        status = NotAFile(path, kind, opened.st_mode);
    else if (static_cast<uint64_t>(opened.st_size) > kMaxStoreFileSize)
        status = StoreStatus::Failed(
            EFBIG, path + " is larger than 64 MiB, too large for " + kind + "; it is not read.");
    if (!status.Ok()) {
        close(fd);
        return status;
    }
    // One byte beyond the limit is asked for, so a file that grew past it
    // while it was read is refused as well.
    bytes->resize(static_cast<size_t>(opened.st_size) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes->size()) {
            if (bytes->size() > kMaxStoreFileSize)
                break;
            bytes->resize(std::min(bytes->size() * 2, kMaxStoreFileSize + 1));
        }
        const ssize_t count = read(fd, bytes->data() + filled, bytes->size() - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int error = errno;
            close(fd);
            bytes->clear();
            return StoreStatus::Failed(
                error, "Error reading file " + path + ":\n" + strerror(error));
        }
        if (count == 0)
            break;
        filled += static_cast<size_t>(count);
    }
    close(fd);
    if (filled > kMaxStoreFileSize) {
        bytes->clear();
        return StoreStatus::Failed(
            EFBIG, path + " is larger than 64 MiB, too large for " + kind + "; it is not read.");
    }
    bytes->resize(filled);
    return {};
}

std::string StoreFileTarget(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error || resolved.empty() ? path : resolved.string();
}

StoreStatus UpdateStoreFile(const std::string& path, const char* kind, const StoreUpdate& update)
{
    // Into the file a link names, not over the link; but not through a link
    // that another user planted in a folder anyone may write to.
    std::string resolved, link, linkTarget;
    if (const status_t status = ResolveFileStoreTarget(path, &resolved, &link, &linkTarget);
        status == B_NOT_ALLOWED) {
        return StoreStatus::Failed(status,
            link + " is a link to " + linkTarget
                + " that another user made in a folder anyone may write to; it is not followed "
                  "and nothing is written.");
    } else if (status != B_OK) {
        return StoreStatus::Failed(
            status, "An error occoured exporting " + path + ":\n" + strerror(status));
    }
    const std::string target = StoreFileTarget(resolved);
    // From the read of the present file to its replace: another export of it waits here.
    const FileStoreLock lock(target);
    if (lock.InitCheck() != B_OK) {
        return StoreStatus::Failed(lock.InitCheck(),
            "An error occoured exporting " + target + ":\n" + strerror(lock.InitCheck()));
    }
    std::string existing;
    bool exists = false;
    struct stat named;
    // A link that names nothing is no file yet: the new file takes its place.
    if (stat(target.c_str(), &named) == 0) {
        StoreStatus read = ReadStoreFile(target, kind, &existing);
        if (!read.Ok())
            return read;
        exists = true;
    }
    std::string text;
    StoreStatus made = update(target, exists ? &existing : nullptr, &text);
    existing = std::string();
    if (!made.Ok())
        return made;
    const status_t written = ReplaceFileAtomically(target, text);
    if (written != B_OK)
        return StoreStatus::Failed(
            written, "An error occoured exporting " + target + ":\n" + strerror(written));
    return {};
}
