/*
 * Opens entries below a folder descriptor and answers small questions about descriptors and names.
 * OpenBeneath lets the kernel check the whole path in one openat2 call and falls back to
 * OpenBeneathByComponents, which walks it folder by folder. OpenParentBeneath uses it for calls
 * that take a folder descriptor and a name. A descriptor in use may be the caller's own dirFd, so
 * clean-up goes through CloseUnless, and the walk sets errno after closing because close can
 * change it.
 */
#include "Beneath.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace storage_fd {

// Cuts the path at runs of slashes, so "a//b/" gives "a" and "b", and holds one step's descriptor
// at a time. O_PATH suffices for the folders on the way, which are only passed through and need no
// read permission.
int OpenBeneathByComponents(int dirFd, const char* relative, int flags, mode_t mode)
{
    std::vector<std::string> parts;
    for (const char* at = relative; *at != '\0';) {
        while (*at == '/')
            at++;
        const char* end = at;
        while (*end != '\0' && *end != '/')
            end++;
        if (end > at)
            parts.emplace_back(at, static_cast<size_t>(end - at));
        at = end;
    }
    int current = dirFd;
    for (size_t i = 0; i < parts.size(); i++) {
        if (parts[i] == "..") {
            CloseUnless(current, dirFd);
            errno = EXDEV;
            return -1;
        }
        const bool last = i + 1 == parts.size();
        int next;
        do
            next = last
                ? openat(current, parts[i].c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode)
                : openat(current, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        while (next < 0 && errno == EINTR);
        const int error = errno;
        // dirFd belongs to the caller; a folder opened on the way is closed as soon as the next
        // open has succeeded or failed.
        CloseUnless(current, dirFd);
        if (next < 0) {
            // O_NOFOLLOW on a link gives ELOOP; a link on the way gives ENOTDIR.
            errno = error;
            return -1;
        }
        if (last)
            return next;
        current = next;
    }
    // Only slashes: the folder itself.
    return openat(dirFd, ".", flags | O_CLOEXEC, mode);
}

int OpenBeneath(int dirFd, const char* relative, int flags, mode_t mode)
{
    if (relative == nullptr || relative[0] == '\0') {
        errno = ENOENT;
        return -1;
    }
    if (relative[0] == '/') {
        errno = EXDEV;
        return -1;
    }
    // Any thread may open through a folder; once missing, openat2 is not tried again.
    static std::atomic<bool> haveOpenat2 { true };
    if (haveOpenat2.load(std::memory_order_relaxed)) {
        struct open_how how;
        // Zeroed whole, as openat2 refuses set bytes in fields the kernel does not know.
        std::memset(&how, 0, sizeof(how));
        how.flags = static_cast<__u64>(flags | O_NOFOLLOW | O_CLOEXEC);
        how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        long fd;
        do
            fd = syscall(SYS_openat2, dirFd, relative, &how, sizeof(how));
        while (fd < 0 && errno == EINTR);
        // Other errors are the answer for this path; only these two lead to the walk.
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
            return static_cast<int>(fd);
        // Missing, or refused by a seccomp filter: the older way.
        haveOpenat2.store(false, std::memory_order_relaxed);
    }
    return OpenBeneathByComponents(dirFd, relative, flags, mode);
}

// For example "a/b/" opens "a" and gives the leaf "b", while "/b" gives EXDEV. The leaf itself is
// not opened and need not exist.
status_t OpenParentBeneath(int dirFd, const char* relative, int* parentFd, std::string* leaf)
{
    if (relative == nullptr || relative[0] == '\0')
        return B_ENTRY_NOT_FOUND;
    std::string text = relative;
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos) {
        *parentFd = dirFd;
        *leaf = text;
    } else {
        const std::string folder = text.substr(0, slash);
        *leaf = text.substr(slash + 1);
        const int fd
            = folder.empty() ? -1 : OpenBeneath(dirFd, folder.c_str(), O_PATH | O_DIRECTORY);
        if (fd < 0)
            return folder.empty() ? EXDEV : errno;
        *parentFd = fd;
    }
    if (*leaf == "..") {
        CloseUnless(*parentFd, dirFd);
        return EXDEV;
    }
    return B_OK;
}

// The length check, 11 + 16 + 4 = 31, comes first so that the compares and the digit loop stay
// inside the name.
bool IsTemporaryName(const std::string& name)
{
    const size_t prefix = sizeof(kTemporaryPrefix) - 1;
    const size_t suffix = sizeof(kTemporarySuffix) - 1;
    if (name.size() != prefix + 16 + suffix || name.compare(0, prefix, kTemporaryPrefix) != 0
        || name.compare(prefix + 16, suffix, kTemporarySuffix) != 0)
        return false;
    for (size_t i = prefix; i < prefix + 16; i++) {
        if (!std::isxdigit(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

void CloseUnless(int fd, int keep)
{
    if (fd >= 0 && fd != keep)
        close(fd);
}

std::string DescriptorPath(int fd)
{
    char link[32];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = readlink(link, target.data(), target.size());
        if (length < 0)
            return "";
        // readlink cuts off silently, so a full buffer may hold a shortened path: 256 bytes in 256
        // are read again with 512.
        if (static_cast<size_t>(length) < target.size()) {
            target.resize(static_cast<size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

}  // namespace storage_fd
