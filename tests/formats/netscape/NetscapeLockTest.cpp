// Two exports into one bookmark file at the same time: the second waits for
// the first and merges into what it wrote, so neither is lost.
#include <cerrno>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "NetscapeExportKit.h"

using namespace gftest;

namespace {

class NetscapeLock : public NetscapeExport {
protected:
    // Exports `count` bookmarks of its own, named after `who`, once the
    // barrier opens; exits 0 when the export said it succeeded.
    pid_t StartExporter(const std::string& who, int count, const int barrier[2])
    {
        const pid_t child = fork();
        if (child != 0)
            return child;
        close(barrier[1]);
        ClearRecords();
        for (int i = 0; i < count; i++) {
            const std::string title = who + " " + std::to_string(i);
            Add(title.c_str(), ("http://" + who + "/" + std::to_string(i)).c_str(), false, 0);
        }
        char go;
        while (read(barrier[0], &go, 1) < 0 && errno == EINTR) {
        }
        _exit(Export(At("bookmarks.html")) && fAlerts.seen.empty() ? 0 : 1);
    }
};

TEST_F(NetscapeLock, TwoProcessesExportingIntoOneFileAtOnceKeepBothExports)
{
    constexpr int kEach = 1000;
    for (int round = 1; round <= 2; round++) {
        int barrier[2];
        ASSERT_EQ(pipe(barrier), 0);
        const std::string first = "first" + std::to_string(round);
        const std::string second = "second" + std::to_string(round);
        const pid_t exporters[]
            = { StartExporter(first, kEach, barrier), StartExporter(second, kEach, barrier) };
        close(barrier[0]);
        // Both start at once: the closed pipe wakes them together.
        close(barrier[1]);
        for (const pid_t exporter : exporters) {
            ASSERT_GT(exporter, 0);
            int status = 0;
            ASSERT_EQ(waitpid(exporter, &status, 0), exporter);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        const std::vector<std::string> lines = FileOutline(At("bookmarks.html"));
        ASSERT_EQ(lines.size(), static_cast<size_t>(2 * kEach * round)) << "round " << round;
        for (const std::string& who : { first, second }) {
            size_t found = 0;
            for (const std::string& line : lines)
                found += line.rfind("B " + who + " ", 0) == 0 ? 1 : 0;
            EXPECT_EQ(found, static_cast<size_t>(kEach)) << who;
        }
    }
    EXPECT_EQ(folder_names(At()), std::vector<std::string> { "bookmarks.html" })
        << "the lock file goes with the lock";
}

}  // namespace
