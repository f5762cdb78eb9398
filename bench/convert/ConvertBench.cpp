// Converts generated stores NetPositive -> Explorer and Explorer -> NetPositive
// through the real handlers and times each against cp -a of its source tree,
// interleaved run by run, reporting medians.
//
//   convert_bench [--runs R] [--work DIR] [--walk-threads N] [BOOKMARKS:FOLDERS ...]
// (default 10000:1000). --walk-threads 0 converts without worker threads; by
// default the walks use as many as the conversion chooses.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include <Alert.h>
#include <BookmarkHandler.h>
#include <ExplorerHandler.h>
#include <FolderWalks.h>
#include <NetPositiveHandler.h>
#include <Path.h>

#include "StoreGenerator.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Counts alerts and answers each with the second button ("go on").
class CountingAlerts : public AlertPresenter {
public:
    int32 PresentAlert(const AlertRequest& request) override
    {
        if (count++ == 0)
            first = request.title + ": " + request.text;
        return 1;
    }
    int count = 0;
    std::string first;
};

FILE* gReport = stdout; // standard output itself goes to the log file

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(gReport, "convert_bench: %s\n", what.c_str());
    std::fflush(gReport);
    std::exit(1);
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs a standard tool to its end; its time in seconds.
double Run(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    Clock::time_point start = Clock::now();
    pid_t child;
    int error = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0)
        Fail("cannot run " + command[0] + ": " + std::strerror(error));
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    double seconds = Seconds(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(command[0] + " " + command.back() + " failed");
    return seconds;
}

// rm goes by descriptors, so trees deeper than any path go too.
void Recreate(const std::string& path, bool create)
{
    Run({"rm", "-rf", "--", path});
    std::error_code error;
    if (create && !fs::create_directories(path, error))
        Fail("cannot create " + path + ": " + error.message());
}

// One conversion as the wizard runs it: a fresh record list, an import of the
// whole source, an export of every record.
template <class From, class To>
double Convert(const std::string& source, const std::string& destination, int32* records)
{
    delete BookHandler;
    BookHandler = nullptr;
    Clock::time_point start = Clock::now();
    BookHandler = new BookmarkHandler();
    {
        From importer;
        BPath path(source.c_str());
        importer.Import(&path);
    }
    {
        To exporter;
        BPath path(destination.c_str());
        exporter.Export(&path);
    }
    std::fflush(stdout);
    double seconds = Seconds(start);
    *records = BookHandler->bookmarks.CountItems();
    return seconds;
}

double CopyTree(const std::string& source, const std::string& destination)
{
    return Run({"cp", "-a", source, destination});
}

// The plain files below the folder open at fd, which it closes; by
// descriptors, at any depth.
int32 CountFilesAt(int fd)
{
    DIR* dir = fdopendir(fd);
    if (dir == nullptr)
        Fail(std::string("cannot list a folder: ") + std::strerror(errno));
    int32 count = 0;
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat status;
        if (fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            Fail(std::string("cannot stat ") + entry->d_name);
        if (S_ISREG(status.st_mode))
            count++;
        else if (S_ISDIR(status.st_mode))
            count += CountFilesAt(openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY));
    }
    closedir(dir);
    return count;
}

int32 CountFiles(const std::string& root)
{
    return CountFilesAt(open(root.c_str(), O_RDONLY | O_DIRECTORY));
}

// BOOKMARKS:FOLDERS, or BOOKMARKS:FOLDERS:BRANCHING (1: one chain of folders).
StoreShape ParseShape(const char* text)
{
    StoreShape shape = {0, 0, 10};
    const int fields = std::sscanf(text, "%d:%d:%d", &shape.bookmarks, &shape.folders,
        &shape.branching);
    if (fields < 2 || shape.bookmarks <= 0 || shape.folders <= 0 || shape.branching <= 0)
        Fail(std::string("a size is BOOKMARKS:FOLDERS[:BRANCHING], not \"") + text + "\"");
    return shape;
}

struct Result {
    StoreShape shape;
    double npToIe, cpNp, ieToNp, cpIe;
};

Result Measure(const std::string& work, const StoreShape& shape, int runs, CountingAlerts* alerts)
{
    const std::string base = work + "/" + std::to_string(shape.bookmarks) + "-"
        + std::to_string(shape.folders) + "-" + std::to_string(shape.branching);
    const std::string netPositive = base + "/netpositive";
    const std::string explorer = base + "/explorer";
    const std::string toExplorer = base + "/to-explorer";
    const std::string toNetPositive = base + "/to-netpositive";
    const std::string copy = base + "/copy";
    Recreate(base, true);
    if (std::string error = WriteNetPositiveStore(netPositive, shape); !error.empty())
        Fail(error);
    if (std::string error = WriteExplorerStore(explorer, shape); !error.empty())
        Fail(error);

    std::vector<double> npToIe, cpNp, ieToNp, cpIe;
    const int32 expectedRecords = shape.bookmarks + shape.folders;
    for (int run = 0; run < runs; run++) {
        int32 records = 0;
        Recreate(toExplorer, true);
        npToIe.push_back(Convert<NetPositiveHandler, ExplorerHandler>(netPositive, toExplorer,
            &records));
        if (records != expectedRecords)
            Fail("NetPositive import gave " + std::to_string(records) + " records, not "
                + std::to_string(expectedRecords));
        // cp -a reaches files by their paths: a chain deeper than PATH_MAX is beyond it.
        const bool copyable = shape.branching > 1;
        Recreate(copy, false);
        cpNp.push_back(copyable ? CopyTree(netPositive, copy) : 0.0);

        Recreate(toNetPositive, true);
        ieToNp.push_back(Convert<ExplorerHandler, NetPositiveHandler>(explorer, toNetPositive,
            &records));
        if (records != expectedRecords)
            Fail("Explorer import gave " + std::to_string(records) + " records, not "
                + std::to_string(expectedRecords));
        Recreate(copy, false);
        cpIe.push_back(copyable ? CopyTree(explorer, copy) : 0.0);
    }
    if (alerts->count != 0)
        Fail(std::to_string(alerts->count) + " alerts, the first: " + alerts->first);
    if (CountFiles(toExplorer) != shape.bookmarks || CountFiles(toNetPositive) != shape.bookmarks)
        Fail("a conversion wrote the wrong number of bookmark files");
    Recreate(base, false);
    return {shape, Median(npToIe), Median(cpNp), Median(ieToNp), Median(cpIe)};
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    std::string work = GLEANFOLD_BENCH_WORK;
    std::vector<StoreShape> shapes;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--work") == 0 && i + 1 < argc)
            work = argv[++i];
        else if (std::strcmp(argv[i], "--walk-threads") == 0 && i + 1 < argc)
            set_walk_threads(std::atoi(argv[++i]));
        else
            shapes.push_back(ParseShape(argv[i]));
    }
    if (shapes.empty())
        shapes.push_back({10000, 1000});

    Recreate(work, true);
    work = fs::canonical(work).string();
    if (setxattr(work.c_str(), "user.probe", "1", 1, 0) != 0)
        Fail(work + " refuses user extended attributes (" + std::strerror(errno)
            + "); give --work a folder on ext4, btrfs or xfs");
    removexattr(work.c_str(), "user.probe");

    // The handlers' trace lines go to a file, as they would to a terminal nobody reads.
    gReport = fdopen(dup(STDOUT_FILENO), "w");
    const std::string log = work + "/stdout.log";
    int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (gReport == nullptr || logFd < 0 || dup2(logFd, STDOUT_FILENO) < 0)
        Fail("cannot send standard output to " + log);
    close(logFd);
    CountingAlerts alerts;
    set_alert_presenter(&alerts);

    std::fprintf(gReport, "median of %d runs each, seconds; work folder %s\n", runs, work.c_str());
    std::fprintf(gReport, "%10s %8s %6s | %9s %9s %6s | %9s %9s %6s | %8s %8s\n", "bookmarks",
        "folders", "branch", "NP->IE", "cp -a NP", "ratio", "IE->NP", "cp -a IE", "ratio",
        "us/entry", "us/entry");
    std::vector<Result> results;
    for (const StoreShape& shape : shapes) {
        Result r = Measure(work, shape, runs, &alerts);
        results.push_back(r);
        const double entries = r.shape.bookmarks + r.shape.folders;
        std::fprintf(gReport, "%10d %8d %6d | %9.3f %9.3f %6.2f | %9.3f %9.3f %6.2f | %8.1f %8.1f\n",
            r.shape.bookmarks, r.shape.folders, r.shape.branching, r.npToIe, r.cpNp,
            r.npToIe / r.cpNp, r.ieToNp, r.cpIe, r.ieToNp / r.cpIe, 1e6 * r.npToIe / entries,
            1e6 * r.ieToNp / entries);
        std::fflush(gReport);
    }
    for (size_t i = 1; i < results.size(); i++) {
        const Result& first = results[0];
        const Result& r = results[i];
        std::fprintf(gReport, "%d bookmarks against %d: NP->IE %.2fx, IE->NP %.2fx, cp -a %.2fx / %.2fx\n",
            r.shape.bookmarks, first.shape.bookmarks, r.npToIe / first.npToIe,
            r.ieToNp / first.ieToNp, r.cpNp / first.cpNp, r.cpIe / first.cpIe);
    }
    delete BookHandler;
    BookHandler = nullptr;
    set_alert_presenter(nullptr);
    std::fclose(gReport);
    return 0;
}
