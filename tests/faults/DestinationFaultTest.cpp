// Export into destinations that refuse: read-only, full (no space, no inodes),
// without user attributes, a folder that is a file (from the start or made one
// during the export), and names the file system will not take. A destination
// that cannot be written at all, or that fills, is told once; otherwise the
// user is told per entry and the walk goes on. Nothing outside the destination (the source
// included) ever changes.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <Path.h>
#include <TypeConstants.h>

#include <BookmarkHandler.h>
#include <ExplorerHandler.h>
#include <FolderWalks.h>
#include <NetPositiveHandler.h>
#include <NetscapeHandler.h>

#include "FaultKit.h"

using namespace gftest;
using namespace std::string_literals;

namespace {

const Store kStores[] = { Store::Explorer, Store::NetPositive };

Store Other(Store store)
{
    return store == Store::Explorer ? Store::NetPositive : Store::Explorer;
}

// What the user is told for each of the five entries of the little store
// (F/, F/x, F/G/, F/G/y, top) exported to `to` under `d`; an errno of 0 means
// no alert for that entry.
Lines Alerts(Store to, const std::string& d, int f, int x, int g, int y, int top)
{
    Lines lines;
    auto folder = [&](const std::string& path, int error) {
        if (error != 0)
            lines.push_back(
                "ERROR: Error creating directory \"" + d + "/" + path + "\":\n" + Reason(error));
    };
    auto bookmark = [&](const std::string& path, int error) {
        if (error == 0)
            return;
        if (to == Store::Explorer)
            lines.push_back(
                "ERROR: An error occoured exporting " + d + "/" + path + ".url:\n" + Reason(error));
        else
            lines.push_back("ERROR: Bookmark \"" + d + "/" + path + "\" could not be created:\n"
                + Reason(error));
    };
    folder("F", f);
    bookmark("F/x", x);
    folder("F/G", g);
    bookmark("F/G/y", y);
    bookmark("top", top);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The real handler, with a hook that runs right after it wrote each entry.
template <class Handler>
class Meddled : public Handler {
public:
    // Just after a folder is made, on whichever thread the walk has the handler make it.
    ExportOutcome MakeFolder(BDirectory* parent, status_t parentFailure, BPath* path,
        const Bookmark& record, std::unique_ptr<BDirectory>* made) override
    {
        ExportOutcome outcome = Handler::MakeFolder(parent, parentFailure, path, record, made);
        if (hook)
            hook(path->Path());
        return outcome;
    }

    std::function<void(const std::string& path)> hook;
};

class DestinationFault : public FaultTest {
protected:
    // The little store in the other format at S, imported: the records to export.
    void ImportSource(Store to)
    {
        ClearRecords();
        fAlerts.seen.clear();
        const std::string s = At(std::string("S-") + store_name(to));
        std::filesystem::remove_all(s);
        MakeStore(Other(to), s);
        CapturedStdout out;
        ASSERT_TRUE(import_store(Other(to), s));
        ASSERT_EQ(record_lines(),
            (Lines { "0 F/", "0 top [http://top.example/]", "1 G/", "1 x [http://x.example/]",
                "2 y [http://y.example/]" }));
    }

    // Exports the records to `d`, proving that nothing but `d` changes; gives
    // what standard output got.
    std::string Export(Store to, const std::string& d, bool skipDestination = true)
    {
        const std::set<std::string> skipped
            = skipDestination ? std::set<std::string> { d } : std::set<std::string> {};
        const TreeState outside = snapshot(At(), skipped);
        CapturedStdout out;
        EXPECT_TRUE(export_store(to, d)) << "an export always goes on to its end";
        const std::string trace = out.Take();
        EXPECT_EQ(changes(outside, snapshot(At(), skipped)), "") << "outside " << d;
        return trace;
    }

    // A file system of `type` mounted at `d` for the test (root only); "" when
    // mounted, else why not.
    std::string Mount(const std::string& d, const char* type, const std::string& options)
    {
        make_dir(d);
        fMounts.emplace_back(type, d, type, MS_NOSUID | MS_NODEV, options);
        return fMounts.back().Failure();
    }

    void TearDown() override
    {
        fMounts.clear();
        FaultTest::TearDown();
    }

    std::vector<ScopedMount> fMounts;
};

TEST_F(DestinationFault, ReadOnlyDestinationIsToldOnceAndStaysAsItWas)
{
    // Root writes through permission bits, so for root the folder is a read-only mount.
    const int refusal = is_root() ? EROFS : EACCES;
    for (Store to : kStores) {
        SCOPED_TRACE(store_name(to));
        ImportSource(to);
        const std::string name = std::string("D-") + store_name(to);
        const std::string backing = At(name + "-backing");
        make_dir(backing + "/F");
        std::string d = backing;
        std::optional<ScopedMount> readOnly;
        if (is_root()) {
            d = At(name);
            make_dir(d);
            readOnly.emplace(ScopedMount::ReadOnlyBind(backing, d));
            ASSERT_EQ(readOnly->Failure(), "");
        } else {
            ASSERT_EQ(chmod(backing.c_str(), 0555), 0);
        }
        const TreeState before = snapshot(At());

        CapturedStdout out;
        EXPECT_FALSE(export_store(to, d));
        EXPECT_EQ(out.Take(), "");
        // One alert for the folder, not one for every entry that would go into it.
        EXPECT_EQ(alert_lines(fAlerts.seen),
            (Lines { "ERROR: Could not open the destination \"" + d + "\":\n" + Reason(refusal) }));
        EXPECT_EQ(changes(before, snapshot(At())), "");
        if (!is_root())
            chmod(backing.c_str(), 0755);
    }
}

TEST_F(DestinationFault, ReadOnlyFolderInsideIsToldPerEntryAndStaysAsItWas)
{
    const int refusal = is_root() ? EROFS : EACCES;
    for (Store to : kStores) {
        SCOPED_TRACE(store_name(to));
        ImportSource(to);
        const std::string d = At(std::string("D-inside-") + store_name(to));
        // Already there: the folder F, which may not be written, and the very bookmark "top".
        make_dir(d + "/F");
        if (to == Store::NetPositive)
            WriteNetPositiveBookmark(d + "/top", "http://top.example/", "top");
        else
            WriteFavorite(d + "/top.url", "http://top.example/");
        std::optional<ScopedMount> readOnly;
        if (is_root()) {
            const std::string backing = At(std::string("F-backing-") + store_name(to));
            make_dir(backing);
            readOnly.emplace(ScopedMount::ReadOnlyBind(backing, d + "/F"));
            ASSERT_EQ(readOnly->Failure(), "");
        } else {
            ASSERT_EQ(chmod((d + "/F").c_str(), 0555), 0);
        }
        // "top" is the same bookmark and has its attributes written again; F stays as it was.
        const TreeState before = snapshot(d + "/F");

        const std::string trace = Export(to, d);
        // F is there and is reused; what would go into it is refused, entry by entry.
        EXPECT_EQ(alert_lines(fAlerts.seen), Alerts(to, d, 0, refusal, refusal, ENOENT, 0));
        EXPECT_EQ(trace,
            to == Store::Explorer
                ? "Updating bookmarks not yet supported.\nSkipping " + d + "/top.url."
                : "");
        EXPECT_EQ(changes(before, snapshot(d + "/F")), "");
        if (!is_root())
            chmod((d + "/F").c_str(), 0755);
    }
}

TEST_F(DestinationFault, FullDestinationIsToldOnceAndTheExportStops)
{
    if (!is_root())
        GTEST_SKIP() << "needs root to mount a small tmpfs that can be filled";
    const std::string stops = "\nThe export stops here: nothing more is written into \"";
    for (Store to : kStores) {
        SCOPED_TRACE(store_name(to));

        // No inodes left: the first folder cannot be made, and nothing after it is tried.
        ImportSource(to);
        const std::string noInodes = At(std::string("inodes-") + store_name(to));
        ASSERT_EQ(Mount(noInodes, "tmpfs", "size=1m,nr_inodes=16,mode=0755"), "");
        for (int filler = 0;; filler++) {
            const int fd = ::open((noInodes + "/fill" + std::to_string(filler)).c_str(),
                O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0) {
                ASSERT_EQ(errno, ENOSPC);
                break;
            }
            ::close(fd);
        }
        const TreeState filled = snapshot(noInodes);
        Export(to, noInodes);
        EXPECT_EQ(alert_lines(fAlerts.seen),
            (Lines { "ERROR: Error creating directory \"" + noInodes + "/F\":\n" + Reason(ENOSPC)
                + stops + noInodes + "\"." }));
        EXPECT_EQ(changes(filled, snapshot(noInodes)), "") << "nothing was made";
        const ExportTally& none = BookHandler->ExportCounts();
        EXPECT_EQ(none.Folders(ExportKind::Failed), 1);
        EXPECT_EQ(none.Folders(ExportKind::NotWritten), 1);
        EXPECT_EQ(none.Bookmarks(ExportKind::NotWritten), 3);
        EXPECT_EQ(none.CountWritten(), 0);

        // No space left: names can be made, data cannot.
        ImportSource(to);
        const std::string noSpace = At(std::string("space-") + store_name(to));
        ASSERT_EQ(Mount(noSpace, "tmpfs", "size=64k,nr_inodes=1000,mode=0755"), "");
        {
            const int fd = ::open((noSpace + "/fill").c_str(), O_WRONLY | O_CREAT, 0644);
            const std::string block(4096, 'f');
            while (::write(fd, block.data(), block.size()) > 0) {
            }
            ASSERT_EQ(errno, ENOSPC);
            ::close(fd);
        }
        Export(to, noSpace);
        const ExportTally& tally = BookHandler->ExportCounts();
        if (to == Store::Explorer) {
            // The first bookmark, in the order of the names, is told with the
            // system's reason; nothing after it is tried.
            EXPECT_EQ(alert_lines(fAlerts.seen),
                (Lines { "ERROR: Error writing Favorit " + noSpace + "/F/G/y.url:\n"
                    + Reason(ENOSPC) + stops + noSpace + "\"." }));
            // A file that could not be written whole never got its name.
            EXPECT_EQ(folder_names(noSpace + "/F"), (Lines { "G" }));
            EXPECT_TRUE(folder_names(noSpace + "/F/G").empty());
            EXPECT_EQ(tally.Folders(ExportKind::Written), 2);
            EXPECT_EQ(tally.Bookmarks(ExportKind::Failed), 1);
            EXPECT_EQ(tally.Folders(ExportKind::NotWritten), 0);
            EXPECT_EQ(tally.Bookmarks(ExportKind::NotWritten), 2);
        } else {
            // A NetPositive bookmark is a name and attributes: it needs no data blocks.
            EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
            EXPECT_EQ(get_xattr(noSpace + "/F/G/y", "haiku.META:url"),
                typed_value(B_STRING_TYPE, "http://y.example/\0"s));
            EXPECT_EQ(folder_names(noSpace + "/F"), (Lines { "G", "x" }));
            EXPECT_EQ(tally.Bookmarks(ExportKind::Written), 3);
            EXPECT_EQ(tally.Folders(ExportKind::Written), 2);
        }
    }
}

// A bookmark file that cannot be replaced on a full file system: one alert,
// the old state kept, and what was to be added counted as failed.
TEST_F(DestinationFault, ABookmarkFileThatCannotBeReplacedCountsItsRecordsAsFailed)
{
    if (!is_root())
        GTEST_SKIP() << "needs root to mount a small tmpfs that can be filled";
    ImportSource(Store::Explorer);
    const std::string d = At("netscape-full");
    ASSERT_EQ(Mount(d, "tmpfs", "size=64k,nr_inodes=1000,mode=0755"), "");
    {
        const int fd = ::open((d + "/fill").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ASSERT_EQ(errno, ENOSPC);
        ::close(fd);
    }
    const std::string file = d + "/bookmarks.html";
    BPath path(file.c_str());
    NetscapeHandler handler;
    CapturedStdout out;
    EXPECT_FALSE(handler.Export(&path));
    ASSERT_EQ(fAlerts.seen.size(), 1u);
    EXPECT_EQ(fAlerts.seen[0].text, "An error occoured exporting " + file + ":\n" + Reason(ENOSPC));
    EXPECT_FALSE(exists(file));
    const ExportTally& tally = BookHandler->ExportCounts();
    EXPECT_EQ(tally.CountWritten(), 0);
    EXPECT_EQ(tally.Bookmarks(ExportKind::Failed), 3);
    EXPECT_EQ(tally.Folders(ExportKind::Failed), 2);
}

// A destination that fills part way through a large export: one alert, with
// the system's reason; every bookmark under a name is whole, nothing hidden
// is left, and the numbers are those of the tree on disk, whether the
// bookmarks are written on the walking thread or on eight workers.
TEST_F(DestinationFault, ADestinationThatFillsIsToldOnceAndTheNumbersAreThoseOnDisk)
{
    if (!is_root())
        GTEST_SKIP() << "needs root to mount a small tmpfs that fills";
    constexpr int kFolders = 20;
    constexpr int kPerFolder = 100;
    const struct {
        Store to;
        int32 workers;
        const char* options;  // Favorites fill the blocks, NetPositive files the inodes
    } cases[] = {
        { Store::Explorer, 0, "size=256k,nr_inodes=10000,mode=0755" },
        { Store::Explorer, 8, "size=256k,nr_inodes=10000,mode=0755" },
        { Store::NetPositive, 0, "size=4m,nr_inodes=300,mode=0755" },
        { Store::NetPositive, 8, "size=4m,nr_inodes=300,mode=0755" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(store_name(c.to)) + ", " + std::to_string(c.workers) + " workers");
        ClearRecords();
        fAlerts.seen.clear();
        for (int f = 0; f < kFolders; f++) {
            const std::string folder = "f" + std::to_string(f);
            Add(folder.c_str(), "", true, 0);
            for (int b = 0; b < kPerFolder; b++) {
                const std::string title = "b" + std::to_string(b);
                const std::string url
                    = "http://" + std::to_string(f) + ".example/" + std::to_string(b);
                Add(title.c_str(), url.c_str(), false, 1);
            }
        }
        const std::string d
            = At(std::string("fills-") + store_name(c.to) + "-" + std::to_string(c.workers));
        ASSERT_EQ(Mount(d, "tmpfs", c.options), "");
        set_walk_threads(c.workers);
        Export(c.to, d);
        set_walk_threads(-1);

        ASSERT_EQ(fAlerts.seen.size(), 1u);
        EXPECT_NE(fAlerts.seen[0].text.find(":\n" + Reason(ENOSPC) + "\nThe export stops here"),
            std::string::npos)
            << fAlerts.seen[0].text;

        // Every entry on disk is a whole bookmark of its folder, under its own name.
        int32 folders = 0;
        int32 bookmarks = 0;
        for (const std::string& folder : folder_names(d)) {
            ASSERT_EQ(folder.rfind("f", 0), 0u) << folder;
            folders++;
            const std::string f = folder.substr(1);
            for (const std::string& name : folder_names(d + "/" + folder)) {
                const std::string path = d + "/" + folder + "/" + name;
                std::string title = name;
                if (c.to == Store::Explorer) {
                    ASSERT_EQ(name.size() > 4 ? name.substr(name.size() - 4) : "", ".url") << path;
                    title = name.substr(0, name.size() - 4);
                }
                ASSERT_EQ(title.rfind("b", 0), 0u) << path;
                const std::string url = "http://" + f + ".example/" + title.substr(1);
                if (c.to == Store::Explorer)
                    EXPECT_EQ(read_file(path), "[InternetShortcut]\t\nURL=" + url + "\t\n") << path;
                else
                    EXPECT_EQ(
                        get_xattr(path, "haiku.META:url"), typed_value(B_STRING_TYPE, url + "\0"s))
                        << path;
                bookmarks++;
            }
        }
        const ExportTally& tally = BookHandler->ExportCounts();
        EXPECT_EQ(tally.Bookmarks(ExportKind::Written), bookmarks);
        EXPECT_EQ(tally.Folders(ExportKind::Written), folders);
        EXPECT_GT(bookmarks, 0) << "the file system filled before the first bookmark";
        EXPECT_LT(bookmarks, kFolders * kPerFolder) << "the file system never filled";
        EXPECT_EQ(tally.Bookmarks(ExportKind::Failed) + tally.Folders(ExportKind::Failed), 1);
        EXPECT_EQ(tally.Bookmarks(ExportKind::Written) + tally.Bookmarks(ExportKind::Failed)
                + tally.Bookmarks(ExportKind::NotWritten),
            kFolders * kPerFolder);
        EXPECT_EQ(tally.Folders(ExportKind::Written) + tally.Folders(ExportKind::Failed)
                + tally.Folders(ExportKind::NotWritten),
            kFolders);
        EXPECT_EQ(
            tally.Bookmarks(ExportKind::AlreadyThere) + tally.Bookmarks(ExportKind::Renamed), 0);
    }
}

TEST_F(DestinationFault, FileSystemWithoutUserAttributesIsToldPerBookmark)
{
    if (!is_root())
        GTEST_SKIP() << "needs root to mount ramfs, a file system without user extended attributes";
    ImportSource(Store::NetPositive);
    const std::string d = At("D");
    ASSERT_EQ(Mount(d, "ramfs", "mode=0755"), "");
    ASSERT_NE(user_xattrs_refused(d), "")
        << "ramfs keeps user attributes on this kernel; the case needs one that refuses them";

    Export(Store::NetPositive, d);
    const std::string reason = ":\n" + Reason(ENOTSUP);
    EXPECT_EQ(alert_lines(fAlerts.seen),
        (Lines { "ERROR: Bookmark \"" + d + "/F/G/y\" could not be written" + reason,
            "ERROR: Bookmark \"" + d + "/F/x\" could not be written" + reason,
            "ERROR: Bookmark \"" + d + "/top\" could not be written" + reason }));
    // The folders were made; a bookmark without its attributes never got its
    // name, and no temporary file is left either.
    EXPECT_EQ(folder_names(d), (Lines { "F" }));
    EXPECT_EQ(folder_names(d + "/F"), (Lines { "G" }));
    EXPECT_TRUE(folder_names(d + "/F/G").empty());
}

// A destination that cannot be opened as a folder (a file, a name no file
// system takes, or gone) is told once, with the system's reason, and nothing
// is written.
// Where the file system cannot make unnamed files, a bookmark is written
// under a hidden name and renamed into place; one that a killed export left
// behind is removed by the next export, and nothing else of that look.
TEST_F(DestinationFault, HiddenFilesOfAKilledExportAreRemovedByTheNext)
{
    for (Store to : kStores) {
        SCOPED_TRACE(store_name(to));
        ImportSource(to);
        const std::string d = At(std::string("D-") + store_name(to));
        make_dir(d + "/F");
        const std::string left = "/F/.gleanfold-0123456789abcdef.tmp";
        write_file(d + left, "");
        write_file(d + "/.gleanfold-0123456789abcdef.tmp", "");
        write_file(d + "/.gleanfold-notours.tmp", "someone else's");
        make_dir(d + "/.gleanfold-fedcba9876543210.tmp");

        Export(to, d);
        EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
        const std::string top = to == Store::Explorer ? "top.url" : "top";
        EXPECT_EQ(folder_names(d),
            (Lines { ".gleanfold-fedcba9876543210.tmp", ".gleanfold-notours.tmp", "F", top }));
        EXPECT_EQ(folder_names(d + "/F"), (Lines { "G", to == Store::Explorer ? "x.url" : "x" }));
    }
}

TEST_F(DestinationFault, DestinationThatCannotBeOpenedIsToldOnce)
{
    for (Store to : kStores) {
        SCOPED_TRACE(store_name(to));
        const std::string file = At(std::string("D-") + store_name(to));
        const std::string tooLong = At(std::string(300, 'n') + store_name(to));
        const std::string gone = At(std::string("gone-") + store_name(to));
        const struct {
            std::string d;
            int error;
        } cases[] = { { file, ENOTDIR }, { tooLong, ENAMETOOLONG }, { gone, ENOENT } };
        write_file(file, "a file where the folder was");
        for (const auto& c : cases) {
            ImportSource(to);
            const TreeState before = snapshot(At());
            CapturedStdout out;
            EXPECT_FALSE(export_store(to, c.d));
            EXPECT_EQ(out.Take(), "");
            EXPECT_EQ(alert_lines(fAlerts.seen),
                (Lines { "ERROR: Could not open the destination \"" + c.d + "\":\n"
                    + Reason(c.error) }));
            EXPECT_EQ(changes(before, snapshot(At())), "");
        }
    }
}

TEST_F(DestinationFault, FolderReplacedByAFileDuringTheExport)
{
    for (Store to : kStores) {
        SCOPED_TRACE(store_name(to));
        ImportSource(to);
        const std::string d = At(std::string("D-") + store_name(to));
        make_dir(d);
        auto replace = [&](const std::string& path) {
            if (path == d + "/F") {
                std::filesystem::remove_all(path);
                write_file(path, "in the way");
            }
        };
        const TreeState outside = snapshot(At(), { d });
        BPath path(d.c_str());
        if (to == Store::Explorer) {
            Meddled<ExplorerHandler> handler;
            handler.hook = replace;
            EXPECT_TRUE(handler.Export(&path));
        } else {
            Meddled<NetPositiveHandler> handler;
            handler.hook = replace;
            EXPECT_TRUE(handler.Export(&path));
        }
        EXPECT_EQ(changes(outside, snapshot(At(), { d })), "");
        // What goes into F goes into the folder the export made, which is gone.
        EXPECT_EQ(alert_lines(fAlerts.seen), Alerts(to, d, 0, ENOENT, ENOENT, ENOENT, 0));
        EXPECT_EQ(read_file(d + "/F"), "in the way");
        EXPECT_TRUE(list_xattrs(d + "/F").empty());
        if (to == Store::Explorer)
            EXPECT_EQ(
                read_file(d + "/top.url"), "[InternetShortcut]\t\nURL=http://top.example/\t\n");
        else
            EXPECT_EQ(get_xattr(d + "/top", "haiku.META:url"),
                typed_value(B_STRING_TYPE, "http://top.example/\0"s));
    }
}

}  // namespace
