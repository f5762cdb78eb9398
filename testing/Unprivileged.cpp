#include "Unprivileged.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace gftest {

bool is_root()
{
    return geteuid() == 0;
}

UserIds nobody()
{
    const struct passwd* user = getpwnam("nobody");
    return user != nullptr ? UserIds { user->pw_uid, user->pw_gid } : UserIds { 65534, 65534 };
}

Unprivileged::Unprivileged()
{
    if (!is_root())
        return;
    const int count = getgroups(0, nullptr);
    fGroups.resize(static_cast<size_t>(std::max(count, 0)));
    if (count > 0)
        getgroups(count, fGroups.data());
    const UserIds ids = nobody();
    // Groups first: once the user is switched, they can no longer be changed.
    if (setgroups(0, nullptr) != 0 || setresgid(-1, ids.gid, -1) != 0
        || setresuid(-1, ids.uid, -1) != 0) {
        ADD_FAILURE() << "cannot act as nobody: " << strerror(errno);
        return;
    }
    fSwitched = true;
}

Unprivileged::~Unprivileged()
{
    if (!fSwitched)
        return;
    // The saved user is still root, so the switch can be undone.
    if (setresuid(-1, 0, -1) != 0 || setresgid(-1, 0, -1) != 0
        || setgroups(fGroups.size(), fGroups.data()) != 0)
        ADD_FAILURE() << "cannot act as root again: " << strerror(errno);
}

bool become_nobody()
{
    if (!is_root())
        return true;
    const UserIds ids = nobody();
    return setgroups(0, nullptr) == 0 && setresgid(ids.gid, ids.gid, ids.gid) == 0
        && setresuid(ids.uid, ids.uid, ids.uid) == 0 && prctl(PR_SET_DUMPABLE, 1) == 0;
}

bool reachable_unprivileged(const std::string& folder)
{
    Unprivileged as;
    // Opened, not asked with access(): that answers for the real user, who is
    // still root; the effective one is nobody.
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    closedir(dir);
    return true;
}

ReachableFolder::ReachableFolder()
{
    char folder[] = "/var/tmp/gleanfold-test-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        fFailure = "cannot make a folder in /var/tmp: " + std::string(strerror(errno));
        return;
    }
    // The walks hand out resolved paths, and /var/tmp may be a link.
    fPath = std::filesystem::canonical(folder).string();
    if (chmod(folder, 0755) != 0) {
        fFailure = "chmod " + fPath + ": " + strerror(errno);
        return;
    }
    if (is_root()) {
        const UserIds ids = nobody();
        if (chown(folder, ids.uid, ids.gid) != 0)
            fFailure = "chown " + fPath + ": " + strerror(errno);
    }
}

ReachableFolder::~ReachableFolder()
{
    if (fPath.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(fPath, error);
    if (error)
        ADD_FAILURE() << "cannot remove " << fPath << ": " << error.message();
}

}  // namespace gftest
