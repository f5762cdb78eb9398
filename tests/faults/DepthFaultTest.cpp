// Trees far deeper than any path: ten thousand folders of one-letter names,
// imported and exported again without a crash, every level's entries kept.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <Bookmark.h>
#include <DirList.h>

#include "FaultKit.h"

using namespace gftest;

namespace {

constexpr int kLevels = 10000;

// Walks down folder/a/a/... by descriptors; the descriptor of the folder
// `levels` below, or -1.
int OpenDown(const std::string& folder, const std::string& component, int levels)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Only a folder and its child are ever open together, as each parent is closed once its child
    // is. A failed openat makes fd -1, which ends the loop and is returned; otherwise the caller
    // must close the result.
    for (int i = 0; i < levels && fd >= 0; i++) {
        const int inner = openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = inner;
    }
    return fd;
}

class DepthFault : public FaultTest { };

TEST_F(DepthFault, TenThousandLevelsAreImportedAndExportedWhole)
{
    const std::string s = At("S");
    make_dir(s);
    // "a" 10,000 deep (paths of 20,000 bytes), one bookmark at the bottom.
    make_deep_tree(s, "a", s.size() + 2 * kLevels - 1);
    {
        const int bottom = OpenDown(s, "a", kLevels);
        ASSERT_GE(bottom, 0) << strerror(errno);
        // The full path is far beyond the 4096 bytes of PATH_MAX, so the file can only be made
        // relative to the bottom folder's descriptor.
        const int file = openat(bottom, "deepest.url", O_WRONLY | O_CREAT | O_EXCL, 0644);
        const std::string content = "[InternetShortcut]\r\nURL=http://deepest/\r\n";
        ASSERT_EQ(
            write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        close(file);
        close(bottom);
    }

    CapturedStdout out;
    ASSERT_TRUE(import_store(Store::Explorer, s));
    out.Take();
    // The streamed text is evaluated only when the expectation fails, so seen[0] is not read from
    // an empty list.
    EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
    const std::vector<Bookmark*> records = Records();
    ASSERT_EQ(records.size(), static_cast<size_t>(kLevels + 1));
    // Records lie in the order of the walk and levels count from 0: the folders have indexes and
    // levels 0 to 9999, and the bookmark follows at index 10000, level 10000.
    EXPECT_EQ(records[kLevels - 1]->level, static_cast<uint32>(kLevels - 1));
    EXPECT_STREQ(records[kLevels]->url, "http://deepest/");
    EXPECT_EQ(records[kLevels]->level, static_cast<uint32>(kLevels));
    EXPECT_EQ(directoryList->depth, 0u);

    for (Store to : { Store::NetPositive, Store::Explorer }) {
        SCOPED_TRACE(store_name(to));
        const std::string d = At(std::string("D-") + store_name(to));
        make_dir(d);
        EXPECT_TRUE(export_store(to, d));
        EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
        const int bottom = OpenDown(d, "a", kLevels);
        ASSERT_GE(bottom, 0) << "the folders are all there";
        struct stat status;
        EXPECT_EQ(fstatat(bottom, to == Store::Explorer ? "deepest.url" : "deepest", &status,
                      AT_SYMLINK_NOFOLLOW),
            0);
        close(bottom);
        // Gone before the next store's export, and removed through descriptors for the same reason
        // as above: no call takes a path this long.
        remove_tree(At(), std::string("D-") + store_name(to));
    }
    remove_tree(At(), "S");
}

}  // namespace
