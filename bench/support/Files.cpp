/*
 * Counts the regular files of a whole tree, going down recursively through directory descriptors
 * and ending the program on the first error.
 */
#include "BenchKit.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace gfbench {

namespace {

// The plain files below the folder open at fd, which it closes.
int32 CountFilesAt(int fd)
{
    // A folder that could not be opened arrives as -1 and is caught here, so the callers need no
    // check.
    DIR* dir = fdopendir(fd);
    if (dir == nullptr)
        Fail(std::string("cannot list a folder: ") + std::strerror(errno));
    int32 count = 0;
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat status;
        // Links are neither followed nor counted, so one pointing upwards cannot cause a loop.
        if (fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            Fail(std::string("cannot stat ") + entry->d_name);
        if (S_ISREG(status.st_mode))
            count++;
        else if (S_ISDIR(status.st_mode))
            count += CountFilesAt(openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY));
    }
    closedir(dir);
    return count;
}

}  // namespace

int32 CountFiles(const std::string& root)
{
    return CountFilesAt(open(root.c_str(), O_RDONLY | O_DIRECTORY));
}

}  // namespace gfbench
