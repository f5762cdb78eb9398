// Entries that change while the import walk is at them: a file that vanishes
// or turns into a folder between the listing and its turn, or between the
// walk's look at it and the handler's read; a folder that goes before its walk.

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <Path.h>

#include <ExplorerHandler.h>
#include <NetPositiveHandler.h>

#include <FolderWalks.h>

#include "FaultKit.h"

using namespace gftest;

namespace {

// The real handler, with a hook that runs just before it sees each entry:
// before the walk hands it over, and before a file's read (which the walk
// with workers makes on a worker, after the worker's look at the entry).
template <class Handler>
class Meddled : public Handler {
public:
    bool ImportBookmark(
        const BDirectory* folder, const char* name, BPath* path, bool isDir, uint32 level) override
    {
        if (hook)
            hook(path->Path());
        return Handler::ImportBookmark(folder, name, path, isDir, level);
    }

    std::unique_ptr<BookmarkRead> ReadBookmark(
        const BDirectory* folder, const char* name, const char* path) const override
    {
        if (hook)
            hook(path);
        return Handler::ReadBookmark(folder, name, path);
    }

    std::function<void(const std::string& path)> hook;
};

enum class When {
    AfterListing,  // when the walk hands over the entry listed before it
    BeforeRead,    // when the walk hands over the entry itself
};

enum class Change {
    Vanish,
    BecomeFolder,
    BecomeFile,
    BecomeFifo,
    BecomeLink,
    // Another folder, with a bookmark inside, renamed over it: never the same inode.
    BecomeOtherFolder,
};

void Apply(Change change, const std::string& path)
{
    if (change == Change::BecomeOtherFolder) {
        const std::string other = path + ".other";
        make_dir(other);
        write_file(other + "/inside.url", "URL=http://inside/");
        std::filesystem::remove_all(path);
        ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
        return;
    }
    std::filesystem::remove_all(path);
    if (change == Change::BecomeFolder) {
        make_dir(path);
        write_file(path + "/inside.url", "URL=http://inside/");
    } else if (change == Change::BecomeFile) {
        write_file(path, "URL=http://now-a-file/");
    } else if (change == Change::BecomeFifo) {
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    } else if (change == Change::BecomeLink) {
        make_link(".", path);
    }
}

struct Case {
    const char* name;
    Store store;
    bool victimIsFolder;
    When when;
    Change change;
    Lines alerts;  // with "VICTIM" for the victim's path
    // The victim's own records, with "VICTIM" for the title its file gives and
    // "LEAF" for its whole name; the two other entries' records are implied.
    Lines records;
};

std::string Replace(std::string text, const std::string& token, const std::string& value)
{
    const size_t at = text.find(token);
    return at == std::string::npos ? text : text.replace(at, token.size(), value);
}

class RaceFault : public FaultTest {
protected:
    // Runs one case in its own source folder; the victim is the second entry
    // in name order, so that "after the listing" has an entry before it.
    // `threads` workers read the files (0: the walk reads them itself).
    void Run(const Case& c, int32 threads)
    {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
        ClearRecords();
        fAlerts.seen.clear();
        const std::string s = At(c.name + std::to_string(threads));
        make_dir(s);
        const bool explorer = c.store == Store::Explorer;
        // Three entries; which of them the folder lists second is up to it.
        for (const char* name : { "p", "q", "r" }) {
            const std::string path = s + "/" + name + (explorer && !c.victimIsFolder ? ".url" : "");
            if (c.victimIsFolder)
                make_dir(path);
            else if (explorer)
                WriteFavorite(path, std::string("http://") + name + "/");
            else
                WriteNetPositiveBookmark(path, std::string("http://") + name + "/", name);
        }
        const std::vector<std::string> order = folder_names(s);
        ASSERT_EQ(order.size(), 3u);
        const std::string trigger = s + "/" + (c.when == When::AfterListing ? order[0] : order[1]);
        const std::string victim = s + "/" + order[1];
        // Workers may look at the trigger in any order, but only one reads it.
        std::atomic<bool> done { false };
        auto hook = [&](const std::string& path) {
            if (path == trigger && !done.exchange(true))
                Apply(c.change, victim);
        };

        set_walk_threads(threads);
        CapturedStdout out;
        bool result;
        BPath path(s.c_str());
        if (explorer) {
            Meddled<ExplorerHandler> handler;
            handler.hook = hook;
            result = handler.Import(&path);
        } else {
            Meddled<NetPositiveHandler> handler;
            handler.hook = hook;
            result = handler.Import(&path);
        }
        out.Take();
        set_walk_threads(-1);
        ASSERT_TRUE(done.load()) << "the walk never reached " << trigger;

        EXPECT_TRUE(result) << "the walk goes on past the entry";
        Lines alerts;
        for (const std::string& alert : c.alerts)
            alerts.push_back(Replace(alert, "VICTIM", victim));
        EXPECT_EQ(alert_lines(fAlerts.seen), alerts);
        // The two untouched entries are there as they were.
        Lines records;
        const std::string victimTitle
            = explorer && !c.victimIsFolder ? order[1].substr(0, order[1].size() - 4) : order[1];
        for (const std::string& line : c.records)
            records.push_back(Replace(Replace(line, "VICTIM", victimTitle), "LEAF", order[1]));
        for (size_t i : { size_t(0), size_t(2) }) {
            const std::string title = explorer && !c.victimIsFolder
                ? order[i].substr(0, order[i].size() - 4)
                : order[i];
            records.push_back(
                c.victimIsFolder ? "0 " + title + "/" : "0 " + title + " [http://" + title + "/]");
        }
        std::sort(records.begin(), records.end());
        EXPECT_EQ(record_lines(), records);
    }
};

TEST_F(RaceFault, EntriesThatChangeUnderTheWalk)
{
    const std::string enoent = std::string(":\n") + strerror(ENOENT);
    const Case cases[] = {
        // Gone before its turn: nothing to tell, nothing to import.
        { "vanishes-after-listing-explorer", Store::Explorer, false, When::AfterListing,
            Change::Vanish, {}, {} },
        { "vanishes-after-listing-netpositive", Store::NetPositive, false, When::AfterListing,
            Change::Vanish, {}, {} },
        // A folder by its turn is walked as one.
        { "becomes-folder-after-listing", Store::Explorer, false, When::AfterListing,
            Change::BecomeFolder, {}, { "0 LEAF/", "1 inside [http://inside/]" } },
        // Gone between the walk's look and the read: the Favorites reader tells;
        // the attribute reader quietly keeps the name.
        { "vanishes-before-read-explorer", Store::Explorer, false, When::BeforeRead, Change::Vanish,
            { "ERROR: Error opening file VICTIM" + enoent + "\n" }, {} },
        { "vanishes-before-read-netpositive", Store::NetPositive, false, When::BeforeRead,
            Change::Vanish, {}, { "0 VICTIM []" } },
        { "becomes-folder-before-read-explorer", Store::Explorer, false, When::BeforeRead,
            Change::BecomeFolder,
            { "ERROR: Error opening file VICTIM:\n" + std::string(strerror(EISDIR)) + "\n" }, {} },
        { "becomes-folder-before-read-netpositive", Store::NetPositive, false, When::BeforeRead,
            Change::BecomeFolder, {}, { "0 VICTIM []" } },
        // A FIFO by the time it is read: refused once opened, never waited on.
        { "becomes-fifo-before-read-explorer", Store::Explorer, false, When::BeforeRead,
            Change::BecomeFifo,
            { "ERROR: Error opening file VICTIM:\n" + std::string(strerror(EINVAL)) + "\n" }, {} },
        { "becomes-fifo-before-read-netpositive", Store::NetPositive, false, When::BeforeRead,
            Change::BecomeFifo, {}, { "0 VICTIM []" } },
        // A folder gone, or a file now, when its walk begins: told, and its
        // parent goes on.
        { "folder-vanishes-before-walk", Store::Explorer, true, When::BeforeRead, Change::Vanish,
            { "ERROR: Could not get directory" + enoent }, { "0 VICTIM/" } },
        { "folder-becomes-file-before-walk", Store::NetPositive, true, When::BeforeRead,
            Change::BecomeFile,
            { "ERROR: Could not get directory:\n" + std::string(strerror(ENOTDIR)) },
            { "0 VICTIM/" } },
        // Read ahead, the folder a worker opened is let go and the name's
        // folder of now is walked, or told as it would be without workers.
        { "folder-becomes-link-before-walk", Store::NetPositive, true, When::BeforeRead,
            Change::BecomeLink,
            { "ERROR: Could not get directory:\n" + std::string(strerror(ENOTDIR)) },
            { "0 VICTIM/" } },
        { "folder-replaced-before-walk", Store::Explorer, true, When::BeforeRead,
            Change::BecomeOtherFolder, {}, { "0 VICTIM/", "1 inside [http://inside/]" } },
    };
    // An open that waited on a FIFO would hang the walk for good.
    alarm(60);
    for (const Case& c : cases) {
        Run(c, 0);
        // Read ahead, an entry changed after the listing may have been read
        // already; a change between a worker's look and its read is told alike.
        if (c.when == When::BeforeRead)
            Run(c, 4);
    }
    alarm(0);
}

// A link swapped in, again and again, for the very bookmark file that the
// export has found to be the same bookmark: its attributes are written
// through the file that was checked, never through the link to outside.
TEST_F(RaceFault, ALinkSwappedInForTheSameBookmarkNeverLetsAttributesOut)
{
    const std::string d = At("D");
    const std::string outside = At("outside");
    make_dir(d);
    write_file(outside, "the user's own file");
    WriteNetPositiveBookmark(d + "/T", "http://t/", "T");
    make_link("../outside", d + "/swap");
    Add("T", "http://t/", false, 0);

    std::atomic<bool> stop { false };
    std::thread swapper([&] {
        while (!stop.load()) {
            renameat2(
                AT_FDCWD, (d + "/T").c_str(), AT_FDCWD, (d + "/swap").c_str(), RENAME_EXCHANGE);
        }
    });
    for (int round = 0; round < 300; round++)
        export_store(Store::NetPositive, d);
    stop.store(true);
    swapper.join();
    EXPECT_TRUE(list_xattrs(outside).empty()) << "attributes were written outside the destination";
    EXPECT_EQ(read_file(outside), "the user's own file");
}

}  // namespace
