/*
 * Finds out whether a folder's file system takes user extended attributes by setting one on a
 * short-lived file there. One probe serves all three public calls, which differ in the wording
 * they add and in whether they fail the running test.
 */
#include "UserXattrs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace gftest {

namespace {

// "" when the probe took the attribute; *refused tells a refusal from a
// probe file that could not be made.
std::string probe_user_xattrs(const std::string& folder, bool* refused)
{
    *refused = false;
    const std::string probe = folder + "/.xattr-probe";
    const int fd = open(probe.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return "cannot make " + probe + " to try user extended attributes: " + std::strerror(errno);
    const int result = fsetxattr(fd, "user.gleanfold.probe", "1", 1, 0);
    // Saved at once, since close and unlink may change errno before the message is built.
    const int error = errno;
    close(fd);
    unlink(probe.c_str());
    if (result == 0)
        return "";
    *refused = true;
    return "the file system of " + folder + " refuses user extended attributes ("
        + std::strerror(error) + ")";
}

}  // namespace

std::string user_xattrs_error(const std::string& folder)
{
    bool refused;
    return probe_user_xattrs(folder, &refused);
}

std::string user_xattrs_refused(const std::string& folder)
{
    bool refused;
    const std::string error = probe_user_xattrs(folder, &refused);
    // Only a real refusal gets the advice about file systems; a probe that could not be made keeps
    // its own reason.
    if (!refused)
        return error;
    return error
        + "; these tests need one that keeps them (ext4, btrfs, xfs; "
          "tmpfs only from Linux 6.6)";
}

bool require_user_xattrs(const std::string& folder)
{
    const std::string refused = user_xattrs_refused(folder);
    if (!refused.empty())
        ADD_FAILURE() << refused;
    return refused.empty();
}

}  // namespace gftest
