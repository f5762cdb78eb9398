// The single-file stores' export killed at any moment of its replace: the old
// file or the new one is there, whole, and the next export clears what the
// killed one left beside it.
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <opera/Hotlist.h>
#include <xbel/Xbel.h>

#include "TestFiles.h"
#include "TestScratch.h"

using namespace gftest;

namespace {

// One single-file format, with two routes from the same old text and entries to a result:
// `expected` works in memory, `merge` on a file. The test compares the two byte for byte, so both
// must start from `old`.
struct Store {
    const char* name;
    std::string old;  // the file before the export
    // The file's text after a merge of the entries into `old`, made in memory.
    std::function<std::string(const std::vector<StoreEntry>&)> expected;
    std::function<StoreStatus(const std::string&, const std::vector<StoreEntry>&)> merge;
};

// 250000 entries make the write long enough for a kill to land inside it. Every hundredth is a
// folder at level 0 and the 99 after it are bookmarks at level 1: entry 0 is a folder, 1 to 99 lie
// in it, 100 starts the next.
std::vector<StoreEntry> ManyEntries()
{
    std::vector<StoreEntry> entries;
    for (int i = 0; i < 250000; i++) {
        StoreEntry entry;
        entry.isDir = i % 100 == 0;
        entry.level = entry.isDir ? 0 : 1;
        entry.title = "Entry " + std::to_string(i) + " with a title of some length";
        if (!entry.isDir)
            entry.url
                = "https://site" + std::to_string(i % 97) + ".example/page/" + std::to_string(i);
        // Counted up from a fixed number, not taken from the clock, so the text made in memory and
        // the one the child writes can match.
        entry.added = std::to_string(1600000000 + i);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<Store> Stores()
{
    const std::string hotlist = "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n"
                                "#URL\n\tID=1\n\tNAME=Old\n\tURL=http://old/\n\n";
    const std::string xbel = "<?xml version=\"1.0\"?>\n<xbel><bookmark href=\"http://old/\">"
                             "<title>Old</title></bookmark></xbel>\n";
    return {
        { "hotlist", hotlist,
            [hotlist](const std::vector<StoreEntry>& entries) {
                // The lambda holds its own copy of the text, since it runs after Stores() has
                // returned.
                HotlistNode root;
                std::string why;
                ReadHotlist(hotlist, &root, &why);
                MergeIntoHotlist(&root, entries);
                return WriteHotlist(root);
            },
            [](const std::string& path, const std::vector<StoreEntry>& entries) {
                return MergeIntoHotlistFile(path, entries);
            } },
        { "xbel", xbel,
            [xbel](const std::vector<StoreEntry>& entries) {
                XbelNode root;
                std::string why;
                ReadXbel(xbel, &root, &why);
                MergeIntoXbel(&root, entries);
                return WriteXbel(root);
            },
            [](const std::string& path, const std::vector<StoreEntry>& entries) {
                return MergeIntoXbelFile(path, entries);
            } },
    };
}

TEST(FileStoreReplaceFault, AKillDuringTheReplaceLeavesTheOldFileOrTheNewOneWhole)
{
    const std::vector<StoreEntry> entries = ManyEntries();
    for (const Store& store : Stores()) {
        SCOPED_TRACE(store.name);
        const std::string folder = test_scratch_root() + "/replace-" + store.name;
        // Names left by an earlier run would count as a temporary file below.
        std::filesystem::remove_all(folder);
        make_dir(folder);
        const std::string target = folder + "/bookmarks";
        const std::string fresh = store.expected(entries);
        int killedWhileWriting = 0;
        for (int run = 0; run < 6; run++) {
            write_file(target, store.old);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            // The child leaves by _exit, so it never runs the rest of the test or the parent's
            // exit handlers.
            if (child == 0)
                _exit(store.merge(target, entries).Ok() ? 0 : 1);
            // Killed as soon as its temporary file shows, or a little later
            // on later runs.
            bool sawTemporary = false;
            // The target is one name, so a second means something lies beside it. The bound ends
            // the wait if none ever shows.
            for (int spin = 0; spin < 20000000 && !sawTemporary; spin++)
                sawTemporary = folder_names(folder).size() > 1;
            // From 0 on run 0 to 15 ms on run 5.
            usleep(static_cast<useconds_t>(run * 3000));
            kill(child, SIGKILL);
            int status = 0;
            // Once the child is reaped, it can no longer change the file read next.
            waitpid(child, &status, 0);
            const std::string now = read_file(target);
            EXPECT_TRUE(now == store.old || now == fresh)
                << "run " << run << ": " << now.size() << " bytes";
            // A child that finished before the signal exits normally and is not counted.
            if (WIFSIGNALED(status) && now == store.old && sawTemporary)
                killedWhileWriting++;
        }
        EXPECT_GT(killedWhileWriting, 0) << "no kill landed while the new file was written";
        // The next export removes what the killed ones left, and nothing else.
        write_file(folder + "/.someone-else.tmp", "not ours");
        // A run may have left the new file, and merging into that would not start from the text
        // `fresh` was made from.
        write_file(target, store.old);
        ASSERT_TRUE(store.merge(target, entries).Ok());
        EXPECT_EQ(read_file(target), fresh);
        EXPECT_EQ(
            folder_names(folder), (std::vector<std::string> { ".someone-else.tmp", "bookmarks" }));
    }
}

}  // namespace
