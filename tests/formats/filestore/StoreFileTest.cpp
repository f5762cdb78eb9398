// The single-file stores' reading: what is no plain file, or too large, is
// refused with a message that names it and says why, and never waited on.
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ScratchTree.h>

#include <opera/Hotlist.h>
#include <xbel/Xbel.h>

#include "ChildProcess.h"
#include "TestFiles.h"
#include "TestScratch.h"

using namespace gftest;

namespace {

struct Codec {
    const char* kind;
    std::function<StoreStatus(const std::string&)> read;
    std::function<StoreStatus(const std::string&)> merge;
};

const Codec kCodecs[] = {
    { "an Opera hotlist",
        [](const std::string& path) {
            HotlistNode root;
            return ReadHotlistFile(path, &root);
        },
        [](const std::string& path) { return MergeIntoHotlistFile(path, {}); } },
    { "an XBEL bookmark file",
        [](const std::string& path) {
            XbelNode root;
            return ReadXbelFile(path, &root);
        },
        [](const std::string& path) { return MergeIntoXbelFile(path, {}); } },
};

std::string At(const std::string& name)
{
    // A folder of the running test's own: the cases of one program run side by side.
    const std::string folder = gftest::ScratchTree::FolderOfThisTest() + "/store-file";
    make_dir(folder);
    return folder + "/" + name;
}

TEST(StoreFile, WhatCannotBeReadIsRefusedWithItsReasonAndNothingIsWritten)
{
    const std::string fifo = At("pipe");
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Sparse: 64 MiB and one byte, which is never read.
    const std::string large = At("large");
    {
        const int fd = open(large.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kMaxStoreFileSize) + 1), 0);
        close(fd);
    }
    const std::string folder = At("folder");
    make_dir(folder);
    const std::string missing = At("missing");
    std::filesystem::remove(missing);

    for (const Codec& codec : kCodecs) {
        SCOPED_TRACE(codec.kind);
        const struct {
            std::string path;
            std::string message;
        } cases[] = {
            { fifo, fifo + " is not " + codec.kind + ": it is a FIFO." },
            { "/dev/null", std::string("/dev/null is not ") + codec.kind + ": it is a device." },
            { large,
                large + " is larger than 64 MiB, too large for " + codec.kind
                    + "; it is not read." },
            { folder, "Error opening file " + folder + ":\n" + strerror(EISDIR) },
            { missing, "Error opening file " + missing + ":\n" + strerror(ENOENT) },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            // In a child, so that a read that waits on the FIFO fails the case
            // instead of hanging the run.
            const int code = run_in_child(
                [&] {
                    const StoreStatus status = codec.read(c.path);
                    return !status.Ok() && status.message == c.message ? 0 : 1;
                },
                20);
            EXPECT_EQ(code, 0) << codec.read(c.path).message;
        }
        // An export into what cannot be read writes nothing beside it.
        for (const std::string& path : { fifo, large }) {
            SCOPED_TRACE(path);
            EXPECT_EQ(run_in_child([&] { return codec.merge(path).Ok() ? 1 : 0; }, 20), 0);
        }
        EXPECT_EQ(folder_names(At("")), (std::vector<std::string> { "folder", "large", "pipe" }));
        EXPECT_EQ(std::filesystem::file_size(large), kMaxStoreFileSize + 1);
    }
}

}  // namespace
