// The folder a source link leads to, swapped for a link into the running
// system right after the walk looked at it: the walk reads the folder that
// the link led to when it was followed, never /proc, with workers or without.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <Path.h>

#include <NetPositiveHandler.h>

#include <FolderWalks.h>

#include "FaultKit.h"

using namespace gftest;

namespace {

// The real handler, with a hook that runs as each folder record is made: for a
// folder reached through a link, between the walk's look at its target and
// the walk of it.
class SwappingHandler : public NetPositiveHandler {
public:
    bool ImportBookmark(
        const BDirectory* folder, const char* name, BPath* path, bool isDir, uint32 level) override
    {
        if (isDir && hook)
            hook(path->Path());
        return NetPositiveHandler::ImportBookmark(folder, name, path, isDir, level);
    }
    std::function<void(const std::string& path)> hook;
};

class LinkSwapFault : public FaultTest, public ::testing::WithParamInterface<int32> { };

TEST_P(LinkSwapFault, ALinkedFolderSwappedForALinkIntoProcIsNeverReadFromProc)
{
    ReachableFolder base;
    ASSERT_EQ(base.Failure(), "");
    ASSERT_TRUE(require_user_xattrs(base.Path()));
    // The linked folder lies outside the source, in a folder the user may change.
    const std::string source = base.Path() + "/source";
    const std::string elsewhere = base.Path() + "/elsewhere";
    const std::string target = elsewhere + "/target";
    make_dir(source);
    make_dir(target);
    ASSERT_EQ(chmod(elsewhere.c_str(), 0777), 0);
    WriteNetPositiveBookmark(target + "/inside", "http://inside/", "inside");
    make_link(target, source + "/link");

    set_walk_threads(GetParam());
    SwappingHandler handler;
    bool swapped = false;
    handler.hook = [&](const std::string& path) {
        if (path != target || swapped)
            return;
        swapped = rename(target.c_str(), (target + ".away").c_str()) == 0
            && symlink("/proc", target.c_str()) == 0;
    };
    bool imported = false;
    {
        CapturedStdout out;
        Unprivileged as;
        BPath path(source.c_str());
        imported = handler.Import(&path);
    }
    set_walk_threads(-1);
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(imported);
    ASSERT_LE(Records().size(), 2u) << "records read out of /proc";
    EXPECT_EQ(record_lines(), (Lines { "0 target/", "1 inside [http://inside/]" }));
    EXPECT_TRUE(fAlerts.seen.empty());
}

// The same by a loop that swaps the folder back and forth while imports run
// through many links to it: whatever moment a swap lands on, a link leads to
// the folder or is passed over.
TEST_P(LinkSwapFault, AFolderSwappedInALoopWhileLinksToItAreFollowedNeverLetsProcIn)
{
    constexpr int kLinks = 64;
    ReachableFolder base;
    ASSERT_EQ(base.Failure(), "");
    ASSERT_TRUE(require_user_xattrs(base.Path()));
    const std::string source = base.Path() + "/source";
    const std::string elsewhere = base.Path() + "/elsewhere";
    const std::string target = elsewhere + "/target";
    const std::string away = target + ".away";
    make_dir(source);
    make_dir(target);
    ASSERT_EQ(chmod(elsewhere.c_str(), 0777), 0);
    WriteNetPositiveBookmark(target + "/inside", "http://inside/", "inside");
    for (int i = 0; i < kLinks; i++)
        make_link(target, source + "/link" + std::to_string(i));

    set_walk_threads(GetParam());
    size_t most = 0;
    {
        CapturedStdout out;
        Unprivileged as;
        std::atomic<bool> stop { false };
        std::thread swapper([&] {
            while (!stop) {
                rename(target.c_str(), away.c_str());
                symlink("/proc", target.c_str());
                unlink(target.c_str());
                rename(away.c_str(), target.c_str());
            }
        });
        for (int run = 0; run < 20; run++) {
            ClearRecords();
            import_store(Store::NetPositive, source);
            most = std::max(most, Records().size());
        }
        stop = true;
        swapper.join();
    }
    set_walk_threads(-1);
    // Each link gives its folder and the bookmark inside, or nothing.
    EXPECT_LE(most, 2u * kLinks) << "records read out of /proc";
}

INSTANTIATE_TEST_SUITE_P(Workers, LinkSwapFault, ::testing::Values(0, 8),
    [](const ::testing::TestParamInfo<int32>& threads) {
        return threads.param == 0 ? std::string("WithoutWorkers")
                                  : std::to_string(threads.param) + "Workers";
    });

}  // namespace
