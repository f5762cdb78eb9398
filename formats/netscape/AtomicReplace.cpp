#include "AtomicReplace.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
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

// A name beside the target that no other writer uses: this process's id and
// a count, tried until one is free.
int CreateTemporary(const std::string& folder, const std::string& leaf, std::string* name)
{
    static std::atomic<unsigned> sCount { 0 };
    for (int attempt = 0; attempt < 100; attempt++) {
        *name = folder + "/." + leaf + "." + std::to_string(getpid()) + "."
            + std::to_string(sCount.fetch_add(1)) + ".tmp";
        // The umask applies to the 0666, as it does for any new file.
        const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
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

    std::string temporary;
    const int fd = CreateTemporary(folder, leaf, &temporary);
    if (fd < 0)
        return errno;
    status_t status = WriteAll(fd, content);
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
