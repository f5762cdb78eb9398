/*
 * Opens paths relative to a directory descriptor without following links or leaving that
 * directory. OpenBeneath lets the kernel enforce this through openat2 and otherwise walks the path
 * one component at a time. OpenParentBeneath uses it to open the folder holding an entry and hands
 * back the entry's name separately. Descriptors made on the way are closed with CloseUnless, which
 * spares the caller's own.
 */
#include "Beneath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace storage_fd {

namespace {

bool IsDotDot(const std::string& component)
{
    return component == "..";
}

// One openat per component, each with O_NOFOLLOW, for kernels without openat2.
int OpenByComponents(int dirFd, const char* relative, int flags, mode_t mode)
{
    std::string rest = relative;
    int current = dirFd;
    size_t start = 0;
    for (;;) {
        while (start < rest.size() && rest[start] == '/')
            start++;
        size_t end = rest.find('/', start);
        // Trailing slashes don't count as another component: in "a/b/", "a" is not last but "b"
        // is, so "b" is opened with the caller's flags.
        const bool last = rest.find_first_not_of('/', end == std::string::npos ? rest.size() : end)
            == std::string::npos;
        std::string component = rest.substr(start, end == std::string::npos ? std::string::npos
                                                                             : end - start);
        if (component.empty())
            component = ".";
        // Every ".." is refused, even in "a/../b", which would end beneath dirFd.
        if (IsDotDot(component)) {
            CloseUnless(current, dirFd);
            errno = EXDEV;
            return -1;
        }
        int next;
        do
            next = last ? openat(current, component.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode)
                        : openat(current, component.c_str(),
                              O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        while (next < 0 && errno == EINTR);
        // Saved because the close that follows may overwrite errno.
        const int error = errno;
        CloseUnless(current, dirFd);
        if (next < 0) {
            // O_NOFOLLOW on a link gives ELOOP; a link on the way gives ENOTDIR.
            errno = error;
            return -1;
        }
        if (last)
            return next;
        current = next;
        start = end;
    }
}

} // namespace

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
    static bool haveOpenat2 = true;
    if (haveOpenat2) {
        struct open_how how;
        std::memset(&how, 0, sizeof(how));
        how.flags = static_cast<__u64>(flags | O_NOFOLLOW | O_CLOEXEC);
        how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        long fd;
        do
            fd = syscall(SYS_openat2, dirFd, relative, &how, sizeof(how));
        while (fd < 0 && errno == EINTR);
        // Any other error is the final answer. Only ENOSYS or EPERM switches to the component
        // walk, and the static flag keeps later calls on it.
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
            return static_cast<int>(fd);
        // Missing, or refused by a seccomp filter: the older way.
        haveOpenat2 = false;
    }
    return OpenByComponents(dirFd, relative, flags, mode);
}

// On B_OK without a slash in the path, parentFd is dirFd itself, so release it with
// CloseUnless(parentFd, dirFd). For "a/b/" the leaf is "b" and parentFd is a new descriptor for
// "a". On failure neither output may be used.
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
        // An empty folder means the only slash left is the leading one, as in "/x": an absolute
        // path, answered with EXDEV.
        const int fd = folder.empty() ? -1
                                      : OpenBeneath(dirFd, folder.c_str(), O_PATH | O_DIRECTORY);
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
        // readlink cuts a long target without an error, so a completely filled buffer may be
        // incomplete and is retried at double size, 256 then 512.
        if (static_cast<size_t>(length) < target.size()) {
            target.resize(static_cast<size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

} // namespace storage_fd
