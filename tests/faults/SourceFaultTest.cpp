// Import from source trees that misbehave: what cannot be read, links that
// lead nowhere, special files, very long paths, odd names and odd files.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <TypeConstants.h>

#include <BookmarkHandler.h>
#include <DirList.h>

#include "FaultKit.h"

using namespace gftest;
using namespace std::string_literals;

namespace {

// Counts how often `part` occurs in `text`.
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

class SourceFault : public FaultTest {
protected:
    // A bookmark of the store in `folder`, named `name` (".url" added for Explorer).
    std::string Bookmark(
        Store store, const std::string& folder, const std::string& name, const std::string& url)
    {
        const std::string path = folder + "/" + name;
        if (store == Store::Explorer) {
            WriteFavorite(path + ".url", url);
            return path + ".url";
        }
        WriteNetPositiveBookmark(path, url, name);
        return path;
    }
};

const Store kStores[] = { Store::Explorer, Store::NetPositive };

TEST_F(SourceFault, UnreadableFolderAndFileAreToldAndTheWalkGoesOn)
{
    // Root ignores permission bits, so the walks run as nobody, in a tree
    // nobody can reach wherever the checkout lies.
    const ReachableFolder folder;
    ASSERT_EQ(folder.Failure(), "");
    ASSERT_TRUE(require_user_xattrs(folder.Path()));
    if (is_root() && !reachable_unprivileged(folder.Path()))
        GTEST_SKIP() << "the user nobody cannot reach " << folder.Path()
                     << ", and root itself ignores permission bits";
    for (Store store : kStores) {
        SCOPED_TRACE(store_name(store));
        ClearRecords();
        fAlerts.seen.clear();
        const std::string s = folder.Path() + "/S-" + store_name(store);
        make_dir(s + "/Locked");
        make_dir(s + "/NoSearch");
        Bookmark(store, s, "a", "http://a/");
        Bookmark(store, s + "/Locked", "inner", "http://inner/");
        const std::string hidden = Bookmark(store, s + "/NoSearch", "hidden", "http://hidden/");
        const std::string sealed = Bookmark(store, s, "Sealed", "http://sealed/");
        Bookmark(store, s, "z", "http://z/");
        ASSERT_EQ(chmod((s + "/Locked").c_str(), 0), 0);
        ASSERT_EQ(chmod(sealed.c_str(), 0), 0);
        // Listed, but not searched: its entries exist and their status cannot be read.
        ASSERT_EQ(chmod((s + "/NoSearch").c_str(), 0444), 0);
        const TreeState before = snapshot(s);

        bool result;
        std::string trace;
        {
            CapturedStdout out;
            {
                Unprivileged as;
                result = import_store(store, s);
            }
            // Back as root: the capture's file lies where nobody may not reach.
            trace = out.Take();
        }

        EXPECT_TRUE(result);
        if (store == Store::Explorer) {
            EXPECT_EQ(alert_lines(fAlerts.seen),
                (Lines { "ERROR: Could not get directory:\n" + Reason(EACCES),
                    "ERROR: Could not get stat for hidden.url: " + Reason(EACCES),
                    "ERROR: Error opening file " + sealed + ":\n" + Reason(EACCES) + "\n" }));
            EXPECT_EQ(record_lines(),
                (Lines { "0 Locked/", "0 NoSearch/", "0 a [http://a/]", "0 z [http://z/]" }));
        } else {
            // The store reads attributes only, and a node it cannot read is
            // quietly a bookmark with its file's name and no URL.
            EXPECT_EQ(alert_lines(fAlerts.seen),
                (Lines { "ERROR: Could not get directory:\n" + Reason(EACCES),
                    "ERROR: Could not get stat for hidden: " + Reason(EACCES) }));
            EXPECT_EQ(record_lines(),
                (Lines { "0 Locked/", "0 NoSearch/", "0 Sealed []", "0 a [http://a/]",
                    "0 z [http://z/]" }));
            EXPECT_EQ(
                Occurrences(trace, "Adding Net+-Bookmark in " + sealed + ":\nUrl=\ntitle=Sealed"),
                1u);
        }
        EXPECT_EQ(directoryList->depth, 0u);

        // The source folder itself unreadable: the import fails, with the counts as they stand.
        fAlerts.seen.clear();
        const std::string counts = "Got " + std::to_string(BookHandler->urlCount) + " URLs and "
            + std::to_string(BookHandler->dirCount) + " dirs.";
        {
            Unprivileged as;
            result = import_store(store, s + "/Locked");
        }
        EXPECT_FALSE(result);
        EXPECT_EQ(alert_lines(fAlerts.seen),
            (Lines { "ERROR: Could not get directory:\n" + Reason(EACCES),
                "ERROR: Error importing Bookmarks!\n" + counts }));
        EXPECT_EQ(changes(before, snapshot(s)), "");
        chmod((s + "/Locked").c_str(), 0755);
        chmod((s + "/NoSearch").c_str(), 0755);
        EXPECT_TRUE(exists(hidden));
    }
}

TEST_F(SourceFault, BrokenLinksArePrintedAndPassedOver)
{
    for (Store store : kStores) {
        SCOPED_TRACE(store_name(store));
        ClearRecords();
        const std::string s = At(std::string("S-") + store_name(store));
        make_dir(s + "/deep");
        Bookmark(store, s, "a", "http://a/");
        Bookmark(store, s + "/deep", "b", "http://b/");
        make_link(s + "/missing", s + "/dangling");
        make_link("loopB", s + "/loopA");
        make_link("loopA", s + "/loopB");
        make_link("self", s + "/self");
        make_link("loopA", s + "/deep/toLoop");
        const TreeState before = snapshot(s);

        CapturedStdout out;
        const time_t started = time(nullptr);
        EXPECT_TRUE(import_store(store, s));
        const std::string trace = out.Take();
        EXPECT_LT(time(nullptr) - started, 5) << "link loops are followed only so far";

        for (const char* link : { "dangling", "loopA", "loopB", "self", "deep/toLoop" })
            EXPECT_EQ(Occurrences(trace, "Bad Link: " + s + "/" + link + "\n"), 1u) << link;
        EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
        EXPECT_EQ(record_lines(), (Lines { "0 a [http://a/]", "0 deep/", "1 b [http://b/]" }));
        EXPECT_EQ(changes(before, snapshot(s)), "");
    }
}

// Opening a FIFO for reading blocks until a writer comes; the walk must never
// open one, nor a socket or a device.
TEST_F(SourceFault, SpecialFilesArePassedOverWithoutBeingOpened)
{
    const std::string s = At("S");
    make_dir(s);
    ASSERT_EQ(mkfifo((s + "/fifo").c_str(), 0644), 0);
    make_link("fifo", s + "/fifo-link");
    {
        // bind() takes at most 107 bytes of path: name the socket from inside its folder.
        const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, "socket");
        char previous[PATH_MAX];
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        ASSERT_EQ(chdir(s.c_str()), 0);
        const int bound = bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        const int error = errno;
        ASSERT_EQ(chdir(previous), 0);
        ASSERT_EQ(bound, 0) << strerror(error);
        close(socketFd);
    }
    // A device node needs root; elsewhere a link to one stands in for it.
    const bool ownDevice = is_root();
    if (ownDevice)
        ASSERT_EQ(mknod((s + "/device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    else
        make_link("/dev/null", s + "/device");

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    std::vector<std::string> watched { s + "/fifo", s + "/socket" };
    if (ownDevice)
        watched.push_back(s + "/device");
    for (const std::string& path : watched)
        ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_ACCESS), 0) << path;
    auto opens = [watch] {
        char events[4096];
        const ssize_t length = read(watch, events, sizeof(events));
        return length > 0 ? static_cast<size_t>(length) / sizeof(inotify_event) : 0;
    };

    for (Store store : kStores) {
        SCOPED_TRACE(store_name(store));
        ClearRecords();
        Bookmark(store, s, std::string("a-") + store_name(store), "http://a/");
        const TreeState before = snapshot(s);
        CapturedStdout out;
        // Blocked on a FIFO, the test would be killed here rather than hang.
        alarm(20);
        EXPECT_TRUE(import_store(store, s));
        alarm(0);
        const std::string trace = out.Take();
        EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
        const std::vector<std::string> records = record_lines();
        ASSERT_EQ(records.size(), 1u) << "only the bookmark; the rest is passed over";
        EXPECT_EQ(records[0], "0 a-"s + store_name(store) + " [http://a/]");
        EXPECT_EQ(trace.find("Bad Link"), std::string::npos);
        EXPECT_EQ(opens(), 0u) << "a special file was opened";
        EXPECT_EQ(changes(before, snapshot(s)), "");
        std::remove(
            (s + "/a-" + store_name(store) + (store == Store::Explorer ? ".url" : "")).c_str());
    }

    // The watch does see an open: the check above could have failed.
    const int fd = open((s + "/fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_GT(opens(), 0u);
    close(watch);
}

// Deeper than one system call reaches: the walk goes from folder to folder by
// descriptors, so the whole tree is imported, and the walk goes on beside the
// deep branch.
TEST_F(SourceFault, TreesDeeperThanPathMaxAreImportedWhole)
{
    for (Store store : kStores) {
        SCOPED_TRACE(store_name(store));
        ClearRecords();
        fAlerts.seen.clear();
        const std::string s = At(std::string("S-") + store_name(store));
        make_dir(s);
        Bookmark(store, s, "beside", "http://beside/");
        const std::string component(200, 'n');
        const std::string deepest = make_deep_tree(s, component, PATH_MAX + 300);
        // One bookmark in every folder that a path still reaches (the test
        // writes them by path).
        std::string folder = s;
        size_t reachable = 0;
        while (folder.size() + 1 + component.size() + 1 + 5 < PATH_MAX) {
            folder += "/" + component;
            Bookmark(store, folder, "b", "http://b/");
            reachable++;
        }
        ASSERT_GT(deepest.size(), static_cast<size_t>(PATH_MAX));
        const TreeState before = snapshot(s);

        CapturedStdout out;
        EXPECT_TRUE(import_store(store, s));
        out.Take();

        const size_t allFolders = (deepest.size() - s.size()) / (1 + component.size());
        size_t folders = 0, bookmarks = 0;
        for (const std::string& line : record_lines()) {
            folders += line.back() == '/';
            bookmarks += line.find(" b [http://b/]") != std::string::npos;
        }
        EXPECT_EQ(bookmarks, reachable);
        EXPECT_EQ(folders, allFolders) << "every folder, also those no path reaches";
        EXPECT_EQ(record_lines()[0], "0 beside [http://beside/]");
        EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
        EXPECT_EQ(directoryList->depth, 0u);
        EXPECT_EQ(changes(before, snapshot(s)), "");
        remove_tree(At(), std::string("S-") + store_name(store));
    }
}

TEST_F(SourceFault, NamesThatAreNotUtf8AreCarriedByteForByte)
{
    const std::string s = At("S");
    // A title near the name limit, whole in the records; where a name must
    // hold less (a NetPositive name keeps 244 bytes of it, an Explorer name
    // 238, leaving room for a clash suffix and ".url"), the cut falls in
    // front of the character that would not fit whole.
    const std::string cut = std::string(243, 'a') + "\xc3\xa9" + "bbbb";
    make_dir(s + "/dir\x80");
    for (const std::string& name : { "caf\xe9"s, "\xff\xfe"s, "dir\x80/\xc3"s, cut })
        WriteFavorite(s + "/" + name + ".url", "http://" + std::to_string(name.size()) + "/");
    const TreeState before = snapshot(s);

    ASSERT_TRUE(import_store(Store::Explorer, s));
    // Sorted bytewise, as record_lines() sorts: 0xff after ASCII.
    const Lines imported { "0 " + cut + " [http://249/]", "0 caf\xe9 [http://4/]", "0 dir\x80/",
        "0 \xff\xfe [http://2/]", "1 \xc3 [http://6/]" };
    EXPECT_EQ(record_lines(), imported);

    const std::string d = At("D");
    make_dir(d);
    CapturedStdout out;
    ASSERT_TRUE(export_store(Store::NetPositive, d));
    EXPECT_EQ(folder_names(d), (Lines { cut.substr(0, 243), "caf\xe9", "dir\x80", "\xff\xfe" }));
    EXPECT_EQ(get_xattr(d + "/" + cut.substr(0, 243), "haiku.META:title"),
        typed_value(B_STRING_TYPE, cut + '\0'));
    EXPECT_EQ(folder_names(d + "/dir\x80"), (Lines { "\xc3" }));
    EXPECT_EQ(
        get_xattr(d + "/caf\xe9", "haiku.META:title"), typed_value(B_STRING_TYPE, "caf\xe9\0"s));

    // And back again: the same records, and the other way round to Explorer.
    ClearRecords();
    ASSERT_TRUE(import_store(Store::NetPositive, d));
    out.Take();
    EXPECT_EQ(record_lines(), imported);
    const std::string e = At("E");
    make_dir(e);
    ASSERT_TRUE(export_store(Store::Explorer, e));
    EXPECT_EQ(folder_names(e),
        (Lines { cut.substr(0, 238) + ".url", "caf\xe9.url", "dir\x80", "\xff\xfe.url" }));
    EXPECT_EQ(read_file(e + "/dir\x80/\xc3.url"), "[InternetShortcut]\t\nURL=http://6/\t\n");
    EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
    EXPECT_EQ(changes(before, snapshot(s)), "");
}

TEST_F(SourceFault, AGigabyteFavoriteIsReadNoFurtherThanItsFirst1024Bytes)
{
    const std::string s = At("S");
    make_dir(s);
    const off_t gigabyte = off_t(1) << 30;
    auto sparse = [](const std::string& path, off_t size, off_t at, const std::string& text) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, size), 0);
        ASSERT_EQ(pwrite(fd, text.data(), text.size(), at), static_cast<ssize_t>(text.size()));
        close(fd);
    };
    sparse(s + "/huge.url", gigabyte, 0, "[InternetShortcut]\r\nURL=http://first/\r\n");
    sparse(s + "/late.url", gigabyte, gigabyte - 100, "URL=http://only-near-the-end/\r\n");
    WriteFavorite(s + "/a.url", "http://a/");
    const TreeState before = snapshot(s);

    const unsigned long long start = bytes_read_so_far();
    EXPECT_TRUE(import_store(Store::Explorer, s));
    const unsigned long long read = bytes_read_so_far() - start;
    EXPECT_LE(read, 3u * 1024u + 1024u) << "1024 bytes from each of three files";
    EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
    EXPECT_EQ(record_lines(), (Lines { "0 a [http://a/]", "0 huge [http://first/]" }));

    // The other store reads no data at all.
    ClearRecords();
    CapturedStdout out;
    const unsigned long long again = bytes_read_so_far();
    EXPECT_TRUE(import_store(Store::NetPositive, s));
    EXPECT_LE(bytes_read_so_far() - again, 1024u);
    out.Take();
    EXPECT_EQ(record_lines().size(), 3u);
    EXPECT_EQ(changes(before, snapshot(s)), "");
}

TEST_F(SourceFault, Utf16DesktopIniIsPassedOverSilently)
{
    const std::string s = At("S");
    make_dir(s + "/Links");
    // As Windows writes it: UTF-16LE with a byte order mark; its "URL=" is no ASCII "URL=".
    const std::string text = "[.ShellClassInfo]\r\nURL=http://not-a-bookmark/\r\n"
                             "IconResource=C:\\Windows\\system32\\imageres.dll,-115\r\n";
    std::string utf16 = "\xff\xfe";
    for (char c : text)
        utf16 += std::string(1, c) + '\0';
    write_file(s + "/desktop.ini", utf16);
    write_file(s + "/Links/desktop.ini", utf16);
    WriteFavorite(s + "/a.url", "http://a/");
    WriteFavorite(s + "/Links/l.url", "http://l/");
    const TreeState before = snapshot(s);

    CapturedStdout out;
    EXPECT_TRUE(import_store(Store::Explorer, s));
    EXPECT_EQ(out.Take(), "");
    EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
    EXPECT_EQ(record_lines(), (Lines { "0 Links/", "0 a [http://a/]", "1 l [http://l/]" }));
    EXPECT_EQ(changes(before, snapshot(s)), "");
}

}  // namespace
