#pragma once
// Acting as an ordinary user: root ignores permission bits, so the cases
// about refused access run as the user "nobody" when the tests run as root.

#include <string>
#include <vector>

#include <sys/types.h>

namespace gftest {

bool is_root();

struct UserIds {
    uid_t uid;
    gid_t gid;
};
// The user "nobody" of the password database, or 65534.
UserIds nobody();

// For its lifetime, the process's effective user is nobody when it runs as
// root; otherwise it stays itself.
class Unprivileged {
public:
    Unprivileged();
    ~Unprivileged();
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    bool fSwitched = false;
    std::vector<gid_t> fGroups;
};

// Turns a forked child of root into nobody through and through (real, effective
// and saved ids), as a desktop session's process is; true when not root. False
// when it cannot.
bool become_nobody();

// True when the unprivileged user can reach and list the folder, through every
// folder above it, and so walk a tree under it.
bool reachable_unprivileged(const std::string& folder);

// A folder of the test's own in /var/tmp (which keeps user attributes) that the
// unprivileged user can reach wherever the checkout lies; removed at the end.
// Failure() says why it could not be made, "" when it was.
class ReachableFolder {
public:
    ReachableFolder();
    ~ReachableFolder();
    ReachableFolder(const ReachableFolder&) = delete;
    ReachableFolder& operator=(const ReachableFolder&) = delete;

    const std::string& Path() const { return fPath; }
    const std::string& Failure() const { return fFailure; }

private:
    std::string fPath;
    std::string fFailure;
};

}  // namespace gftest
