/*
 * Lets the fault tests build stores and awkward trees, run an import or export on them, and
 * compare what came of it as sorted text. A tree is read into a map from relative path to a line
 * of its state, and two such maps are compared to prove that nothing else changed. Trees are
 * walked through descriptors relative to the parent folder, so their depth is not bound by the
 * longest path a call takes. Mounts belong to an object that unmounts them when it goes, and
 * leftovers are unmounted before a test is set up.
 */
#include "FaultKit.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <Path.h>
#include <TypeConstants.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <ExplorerHandler.h>
#include <NetPositiveHandler.h>

namespace gftest {

namespace {

// Files up to this size are compared whole; larger ones by size, head and tail.
constexpr off_t kWholeContent = 1 << 20;
constexpr size_t kHeadAndTail = 4096;

// A file of 3 MiB gives its first 4096 bytes, "..." and its last 4096. A change in between shows
// only through the times and inode in the same snapshot line.
std::string ReadAll(int fd, off_t size)
{
    std::string content;
    auto readAt = [&](off_t offset, size_t length) {
        std::string part(length, '\0');
        const ssize_t got = pread(fd, part.data(), length, offset);
        // A short read shortens the part and a failed one leaves it empty, so no padding zeros
        // pass for content.
        part.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return part;
    };
    if (size <= kWholeContent)
        return readAt(0, static_cast<size_t>(size));
    return readAt(0, kHeadAndTail) + "..."
        + readAt(size - static_cast<off_t>(kHeadAndTail), kHeadAndTail);
}

std::string Xattrs(int fd)
{
    char names[65536];
    const ssize_t length = flistxattr(fd, names, sizeof(names));
    // A file system without attributes counts as having none. Other errors become part of the
    // text, so they show up as a difference.
    if (length < 0)
        return errno == ENOTSUP ? "" : "<xattrs: " + std::string(strerror(errno)) + ">";
    std::vector<std::string> list;
    // The names lie end to end, each closed by a NUL: for "user.a\0user.b\0" the length is 14 and
    // `at` goes 0, 7, 14.
    for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names + at)) + 1)
        list.emplace_back(names + at);
    // The system promises no order of names, and a mere reordering must not look like a change.
    std::sort(list.begin(), list.end());
    std::string text;
    for (const std::string& name : list) {
        char value[65536];
        const ssize_t size = fgetxattr(fd, name.c_str(), value, sizeof(value));
        text += " " + name + "=" + (size < 0 ? "?" : std::string(value, static_cast<size_t>(size)));
    }
    return text;
}

void SnapshotAt(int folderFd, const std::string& relative, const std::string& absolute,
    const std::set<std::string>& skipped, TreeState* state)
{
    // closedir closes the descriptor it was given, so the stream gets a duplicate and folderFd
    // stays usable for the calls below. Names are gathered first, so that the stream is closed
    // before going deeper; each level then holds one descriptor.
    DIR* dir = fdopendir(dup(folderFd));
    // The key ends in "/" because the caller still writes the folder's own line under the plain
    // path and would overwrite this one.
    if (dir == nullptr) {
        (*state)[relative + "/"] = "<cannot list: " + std::string(strerror(errno)) + ">";
        return;
    }
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);

    for (const std::string& name : names) {
        const std::string path = relative.empty() ? name : relative + "/" + name;
        struct stat status;
        if (fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            (*state)[path] = "<cannot stat: " + std::string(strerror(errno)) + ">";
            continue;
        }
        // The inode tells a replaced file from an untouched one, and ctime shows a write even if
        // mtime was set back. The access time is left out, since taking the snapshot may itself
        // move it.
        std::ostringstream line;
        line << std::oct << status.st_mode << std::dec << " " << status.st_uid << ":"
             << status.st_gid << " size " << status.st_size << " ino " << status.st_ino << " mtime "
             << status.st_mtim.tv_sec << "." << status.st_mtim.tv_nsec << " ctime "
             << status.st_ctim.tv_sec << "." << status.st_ctim.tv_nsec;
        if (S_ISLNK(status.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = readlinkat(folderFd, name.c_str(), target, sizeof(target));
            // readlinkat adds no closing NUL, so the length it returns must bound the text.
            line << " -> " << std::string(target, length > 0 ? static_cast<size_t>(length) : 0);
        } else if (skipped.count(absolute + "/" + name) != 0) {
            // Only that it is still there: a mount point's times are its file system's.
            (*state)[path] = S_ISDIR(status.st_mode) ? "skipped folder" : "skipped entry";
            continue;
        } else if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) {
            // Should the entry be swapped after the stat, O_NOFOLLOW refuses a link and O_NONBLOCK
            // keeps a pipe from hanging the open. Pipes, sockets and devices are never opened on
            // purpose; their status line is all that is kept.
            const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
                | (S_ISDIR(status.st_mode) ? O_DIRECTORY : 0);
            const int fd = openat(folderFd, name.c_str(), flags);
            if (fd < 0) {
                line << " <cannot open: " << strerror(errno) << ">";
            } else {
                line << Xattrs(fd);
                if (S_ISREG(status.st_mode))
                    line << " content " << ReadAll(fd, status.st_size);
                else
                    SnapshotAt(fd, path, absolute + "/" + name, skipped, state);
                close(fd);
            }
        }
        (*state)[path] = line.str();
    }
}

void RemoveAt(int folderFd, const std::string& name)
{
    // A symbolic link fails to open here, even one to a folder, and is unlinked itself below; what
    // it points to stays.
    const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        // Tests leave folders at mode 0555, whose entries a user other than root could not remove.
        fchmod(fd, 0700);
        std::vector<std::string> names;
        if (DIR* dir = fdopendir(dup(fd))) {
            while (struct dirent* entry = readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.emplace_back(entry->d_name);
            }
            closedir(dir);
        }
        for (const std::string& inner : names)
            RemoveAt(fd, inner);
        close(fd);
        // Works only on an empty folder, hence after the entries inside.
        unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
    } else {
        unlinkat(folderFd, name.c_str(), 0);
    }
}

}  // namespace

// `skipped` is matched as text, so its paths must begin with `folder` exactly as it is spelled
// here. The folder's own state is not recorded.
TreeState snapshot(const std::string& folder, const std::set<std::string>& skipped)
{
    TreeState state;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        state[""] = "<cannot open: " + std::string(strerror(errno)) + ">";
        return state;
    }
    SnapshotAt(fd, "", folder, skipped, &state);
    close(fd);
    return state;
}

// Gives "" when both states are equal, which is what the tests compare with. The first pass finds
// what was removed or changed, the second what is new.
std::string changes(const TreeState& before, const TreeState& after)
{
    std::string text;
    for (const auto& [path, line] : before) {
        const auto now = after.find(path);
        if (now == after.end())
            text += "removed " + path + "\n";
        else if (now->second != line)
            text += "changed " + path + ": " + line + "\n     to " + now->second + "\n";
    }
    for (const auto& [path, line] : after) {
        if (before.count(path) == 0)
            text += "added " + path + ": " + line + "\n";
    }
    return text;
}

ScopedMount::ScopedMount(const std::string& source, const std::string& target, const char* type,
    unsigned long flags, const std::string& options)
{
    if (mount(source.c_str(), target.c_str(), type, flags, options.c_str()) != 0) {
        // fTarget stays empty, so the destructor will not unmount what was never mounted.
        fFailure = "mount " + std::string(type != nullptr ? type : "bind") + " at " + target + ": "
            + strerror(errno);
        return;
    }
    fTarget = target;
}

ScopedMount ScopedMount::ReadOnlyBind(const std::string& source, const std::string& target)
{
    ScopedMount bind(source, target, nullptr, MS_BIND, "");
    if (!bind.fFailure.empty())
        return bind;
    // Linux ignores MS_RDONLY in the call that makes a bind mount, so it takes this second call.
    // Only the mount at `target` becomes read-only; `source` can still be written by its own path.
    // If this fails, `bind` still unmounts the target.
    if (mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        bind.fFailure = "remount read-only at " + target + ": " + strerror(errno);
    return bind;
}

ScopedMount::ScopedMount(ScopedMount&& other) noexcept
    : fTarget(std::move(other.fTarget)), fFailure(std::move(other.fFailure))
{
    // A moved-from string may keep its text, and then both objects would unmount the same target.
    other.fTarget.clear();
}

ScopedMount::~ScopedMount()
{
    // MNT_DETACH takes the mount out of the tree even while something in it is still open.
    if (!fTarget.empty() && umount2(fTarget.c_str(), MNT_DETACH) != 0)
        ADD_FAILURE() << "cannot unmount " << fTarget << ": " << strerror(errno);
}

void unmount_below(const std::string& folder)
{
    std::ifstream mounts("/proc/self/mounts");
    std::vector<std::string> targets;
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string device, target;
        fields >> device >> target;
        // The slash keeps neighbours out: for /t/D, the mount /t/D/F matches but /t/D-inside does
        // not.
        if (target.compare(0, folder.size() + 1, folder + "/") == 0)
            targets.push_back(target);
    }
    // Innermost first.
    std::sort(targets.rbegin(), targets.rend());
    // A path sorts before the longer ones that begin with it, so in descending order /t/D/F comes
    // before /t/D.
    for (const std::string& target : targets)
        umount2(target.c_str(), MNT_DETACH);
}

std::string make_deep_tree(const std::string& folder, const std::string& component, size_t length)
{
    std::string path = folder;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Stops at the first path longer than `length`. With a one-letter component each round adds 2
    // bytes, so a length of the start plus 19,999 lets the sizes +0, +2 up to +19,998 through:
    // 10,000 folders.
    while (fd >= 0 && path.size() <= length) {
        // Folders that are already there are gone into, so a tree can be made deeper by a second
        // call.
        if (mkdirat(fd, component.c_str(), 0755) != 0 && errno != EEXIST)
            ADD_FAILURE() << "mkdirat: " << strerror(errno);
        const int inner = openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = inner;
        path += "/" + component;
    }
    if (fd < 0)
        ADD_FAILURE() << "cannot make the deep tree: " << strerror(errno);
    else
        close(fd);
    return path;
}

void remove_tree(const std::string& folder, const std::string& name)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    RemoveAt(fd, name);
    close(fd);
}

// The count covers the whole process since its start and includes reads served from memory, so
// only the difference of two calls says anything.
unsigned long long bytes_read_so_far()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    unsigned long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

const char* store_name(Store store)
{
    return store == Store::NetPositive ? "NetPositive" : "Explorer";
}

// The handler is gone on return; tests read the outcome afterwards through BookHandler and the
// alerts.
bool import_store(Store store, const std::string& source)
{
    BPath path(source.c_str());
    if (store == Store::NetPositive) {
        NetPositiveHandler handler;
        return handler.Import(&path);
    }
    ExplorerHandler handler;
    return handler.Import(&path);
}

bool export_store(Store store, const std::string& destination)
{
    BPath path(destination.c_str());
    if (store == Store::NetPositive) {
        NetPositiveHandler handler;
        return handler.Export(&path);
    }
    ExplorerHandler handler;
    return handler.Export(&path);
}

std::vector<std::string> record_lines()
{
    std::vector<std::string> lines;
    for (int32 i = 0; i < BookHandler->bookmarks.CountItems(); i++) {
        const Bookmark* record = static_cast<const Bookmark*>(BookHandler->bookmarks.ItemAt(i));
        lines.push_back(std::to_string(record->level) + " " + record->title
            + (record->isDir ? "/" : " [" + std::string(record->url) + "]"));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> alert_lines(const std::vector<ToldAlert>& alerts)
{
    std::vector<std::string> lines;
    for (const ToldAlert& alert : alerts)
        lines.push_back(alert.Line());
    std::sort(lines.begin(), lines.end());
    return lines;
}

void FaultTest::SetUp()
{
    // Has to come before the base set-up: a mount left by a run that was killed would still cover
    // part of the test's folder.
    unmount_below(FolderOfThisTest());
    EngineTest::SetUp();
}

void FaultTest::WriteNetPositiveBookmark(
    const std::string& path, const std::string& url, const std::string& title)
{
    write_netpositive_bookmark(path, url, title);
}

void FaultTest::WriteFavorite(const std::string& path, const std::string& url)
{
    write_favorite(path, url);
}

void FaultTest::MakeStore(Store store, const std::string& folder)
{
    make_dir(folder + "/F/G");
    const struct {
        const char* path;
        const char* url;
    } bookmarks[] = { { "F/x", "http://x.example/" }, { "F/G/y", "http://y.example/" },
        { "top", "http://top.example/" } };
    for (const auto& bookmark : bookmarks) {
        const std::string path = folder + "/" + bookmark.path;
        // NetPositive files carry their title, here the last part of the path ("F/x" gives "x");
        // for a favorite only the file name holds it.
        if (store == Store::NetPositive)
            WriteNetPositiveBookmark(path, bookmark.url, BPath(path.c_str()).Leaf());
        else
            WriteFavorite(path + ".url", bookmark.url);
    }
}

std::string Reason(int error)
{
    // The system's own wording, so expected alerts match without the texts being written out in
    // the tests.
    return strerror(error);
}

}  // namespace gftest
