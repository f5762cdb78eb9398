#pragma once
// What every store kept in one file (a bookmark file, a browser's profile
// file) needs around its read-merge-replace: the file a chosen name leads
// to, following links only where the kernel's rule for shared folders would,
// and a lock that keeps two exports into one file from losing either.

#include <string>

#include <Errors.h>

// The file that `chosen` names, its links followed (a link is not replaced,
// the file it names is). A link in a sticky folder that anyone may write to
// (/tmp) is followed only when it is this user's or the folder owner's, as
// the kernel's fs.protected_symlinks has it: another user's link there could
// turn the export onto any file of this user. B_OK and *target; or
// B_NOT_ALLOWED with the link refused and where it leads in *link and
// *linkTarget; or B_LINK_LIMIT for a loop. A name that does not exist yet,
// or a link that leads nowhere, is its own target.
status_t ResolveFileStoreTarget(
    const std::string& chosen, std::string* target, std::string* link, std::string* linkTarget);

// An advisory lock (flock) held for the whole read-merge-replace of the file
// at `target`, on a hidden lock file beside it: the target itself is replaced,
// so a lock on it would be on the old file. A second export of the same file
// waits in the constructor and then reads what the first one wrote. The lock
// file goes with the lock.
class FileStoreLock {
public:
    explicit FileStoreLock(const std::string& target);
    ~FileStoreLock();
    FileStoreLock(const FileStoreLock&) = delete;
    FileStoreLock& operator=(const FileStoreLock&) = delete;

    // B_OK while the lock is held; otherwise why it could not be had.
    status_t InitCheck() const { return fStatus; }
    const std::string& LockPath() const { return fPath; }

private:
    std::string fPath;
    int fFd = -1;
    status_t fStatus;
};
