// What a folder's names cost at least when each file appears whole: N empty
// files made without a name and linked in by name (as the export does), on T
// threads, into one folder against folders of 1,000 holding the same N,
// interleaved run by run. The kernel takes a folder's lock for each name it
// links in, so the one folder's names go in one at a time whatever T is.
// A last row times the links alone on one thread.
//
//   folder_link_floor [--runs R] [--work DIR] [--threads 1,2,8] [N]   (N default 200000)
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BenchKit.h"

using namespace gfbench;

namespace {

constexpr int kFolderSize = 1000;

std::atomic<bool> emptyPathWorks { true };

// Links an unnamed file in by name: by its descriptor where the process may,
// else through /proc, which any user may.
bool LinkIn(int fd, int folder, const char* name)
{
    if (emptyPathWorks.load(std::memory_order_relaxed)) {
        if (linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0)
            return true;
        if (errno != ENOENT)
            return false;
        emptyPathWorks.store(false, std::memory_order_relaxed);
    }
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, link, folder, name, AT_SYMLINK_FOLLOW) == 0;
}

// root made afresh with the folders the names go into, opened.
std::vector<int> FreshFolders(const std::string& root, int count, bool oneFolder)
{
    Recreate(root, true);
    const int folders = oneFolder ? 1 : (count + kFolderSize - 1) / kFolderSize;
    std::vector<int> fds;
    for (int f = 0; f < folders; f++) {
        const std::string path = root + "/Folder " + std::to_string(f);
        if (mkdir(path.c_str(), 0755) != 0)
            Fail("cannot make " + path + ": " + std::strerror(errno));
        fds.push_back(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    return fds;
}

// Thread t of T writes every T-th name; in folders of 1,000 it writes every
// T-th folder whole, so no two threads share a folder.
double Write(const std::string& root, int count, int threads, bool oneFolder)
{
    const std::vector<int> fds = FreshFolders(root, count, oneFolder);
    const int folders = static_cast<int>(fds.size());
    std::atomic<bool> failed { false };
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) {
        workers.emplace_back([&, t] {
            auto one = [&](int folder, int i) {
                const int fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
                const std::string name = "Bookmark " + std::to_string(i) + ".url";
                if (fd < 0 || !LinkIn(fd, folder, name.c_str()))
                    failed = true;
                if (fd >= 0)
                    close(fd);
            };
            if (oneFolder) {
                for (int i = t; i < count; i += threads)
                    one(fds[0], i);
            } else {
                for (int f = t; f < folders; f += threads)
                    for (int i = f * kFolderSize; i < std::min(count, (f + 1) * kFolderSize); i++)
                        one(fds[static_cast<size_t>(f)], i);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    const double seconds = Seconds(start);
    for (int fd : fds)
        close(fd);
    if (failed)
        Fail("a file could not be made or linked in below " + root);
    return seconds;
}

// On one thread, the links alone: each thousand files is made first and only
// its linking timed, the part of a name made under the folder's lock.
double LinksAlone(const std::string& root, int count, bool oneFolder)
{
    const std::vector<int> fds = FreshFolders(root, count, oneFolder);
    double seconds = 0;
    std::vector<int> files(kFolderSize);
    for (int first = 0; first < count; first += kFolderSize) {
        const int folder = fds[oneFolder ? 0 : static_cast<size_t>(first / kFolderSize)];
        const int n = std::min(kFolderSize, count - first);
        for (int i = 0; i < n; i++) {
            files[static_cast<size_t>(i)]
                = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
            if (files[static_cast<size_t>(i)] < 0)
                Fail("cannot make a file below " + root + ": " + std::strerror(errno));
        }
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < n; i++) {
            const std::string name = "Bookmark " + std::to_string(first + i) + ".url";
            if (!LinkIn(files[static_cast<size_t>(i)], folder, name.c_str()))
                Fail("cannot link " + name + " below " + root + ": " + std::strerror(errno));
        }
        seconds += Seconds(start);
        for (int i = 0; i < n; i++)
            close(files[static_cast<size_t>(i)]);
    }
    for (int fd : fds)
        close(fd);
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    int count = 200000;
    std::string work = GLEANFOLD_BENCH_WORK;
    std::vector<int> threadCounts = { 1, 2, 8 };
    for (int i = 1; i < argc; i++) {
        const std::string word = argv[i];
        if (word == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (word == "--work" && i + 1 < argc) {
            work = argv[++i];
        } else if (word == "--threads" && i + 1 < argc) {
            threadCounts.clear();
            for (const char* p = argv[++i]; *p != '\0';) {
                char* end = nullptr;
                threadCounts.push_back(std::max(1, static_cast<int>(std::strtol(p, &end, 10))));
                p = *end == ',' ? end + 1 : end;
                if (end == p && *p != '\0')
                    Fail(std::string("a thread count is a number, not \"") + p + "\"");
            }
        } else if (!word.empty() && word[0] != '-') {
            count = std::atoi(word.c_str());
            if (count < 1)
                Fail("N is a number of files, not \"" + word + "\"");
        } else {
            Fail("unknown argument \"" + word + "\"");
        }
    }
    const std::string root = FreshWorkFolder(work) + "/names";
    std::printf(
        "%d empty files made unnamed and linked in, median of %d runs, seconds\n", count, runs);
    std::printf("%8s | %12s %9s | %12s %9s | %8s\n", "threads", "one folder", "us/name", "of 1,000",
        "us/name", "ratio");
    for (int threads : threadCounts) {
        std::vector<double> one, many;
        for (int run = 0; run < runs; run++) {
            one.push_back(Write(root, count, threads, true));
            many.push_back(Write(root, count, threads, false));
        }
        const double a = Median(one), b = Median(many);
        std::printf("%8d | %12.3f %9.2f | %12.3f %9.2f | %8.2f\n", threads, a, 1e6 * a / count, b,
            1e6 * b / count, a / b);
        std::fflush(stdout);
    }
    std::vector<double> one, many;
    for (int run = 0; run < runs; run++) {
        one.push_back(LinksAlone(root, count, true));
        many.push_back(LinksAlone(root, count, false));
    }
    const double a = Median(one), b = Median(many);
    std::printf("%8s | %12.3f %9.2f | %12.3f %9.2f | %8.2f\n", "links", a, 1e6 * a / count, b,
        1e6 * b / count, a / b);
    Recreate(root, false);
    return 0;
}
