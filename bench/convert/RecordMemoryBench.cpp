// The memory an import holds: a NetPositive or Explorer store of N bookmarks
// imported through its handler as the wizard does (a fresh record list, the
// handler's Import of the whole store, the trace lines sent to a log), with
// the process's peak resident size (VmHWM of /proc/self/status) read before
// and after. The store is written by a child process, so its writing leaves
// no mark on the peak; it is kept for the next run (of this build or another)
// when --store names where it goes.
//
//   record_memory_bench [--store DIR] [--kind np|ie] [BOOKMARKS:FOLDERS]
//                                                        (default 1000000:100000, np)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <BookmarkHandler.h>
#include <ExplorerHandler.h>
#include <NetPositiveHandler.h>
#include <Path.h>

#include <BenchKit.h>

namespace {

using gfbench::Clock;
using gfbench::Fail;

// A line of /proc/self/status ("VmHWM:  123 kB"), in kB.
long StatusKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':')
            return std::atol(line.c_str() + length + 1);
    }
    Fail(std::string("no ") + key + " in /proc/self/status");
}

bool Exists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// Writes the store in a child, unless `done` says an earlier run wrote it.
void WriteStoreOnce(
    const std::string& tree, const std::string& done, bool netPositive, const StoreShape& shape)
{
    if (Exists(done))
        return;
    gfbench::Recreate(tree, true);
    const pid_t child = fork();
    if (child < 0)
        Fail("fork failed");
    if (child == 0) {
        const std::string failure
            = netPositive ? WriteNetPositiveStore(tree, shape) : WriteExplorerStore(tree, shape);
        if (!failure.empty()) {
            std::fprintf(stderr, "record_memory_bench: %s\n", failure.c_str());
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("writing the store failed");
    std::ofstream(done) << shape.bookmarks << ":" << shape.folders << "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    gfbench::Arguments arguments;
    arguments.work = GLEANFOLD_BENCH_WORK;
    std::string store;
    bool netPositive = true;
    gfbench::ParseArguments(argc, argv, false, &arguments, [&](char** words, int* i) {
        if (std::strcmp(words[*i], "--store") == 0) {
            store = words[++*i];
            return true;
        }
        if (std::strcmp(words[*i], "--kind") == 0) {
            netPositive = std::strcmp(words[++*i], "ie") != 0;
            return true;
        }
        return false;
    });
    const StoreShape shape
        = arguments.shapes.empty() ? StoreShape { 1000000, 100000 } : arguments.shapes[0];

    const std::string work = gfbench::FreshWorkFolder(arguments.work);
    if (store.empty())
        store = work + "/store";
    mkdir(store.c_str(), 0755);
    const std::string tree = store + (netPositive ? "/netpositive" : "/explorer");
    WriteStoreOnce(tree, tree + ".done", netPositive, shape);

    gfbench::ReportBesideLog(work + "/stdout.log");
    FILE* const report = gfbench::Report();
    gfbench::CountingAlerts alerts;
    set_alert_sink(&alerts);

    const long before = StatusKiB("VmHWM");
    BookHandler = new BookmarkHandler();
    const Clock::time_point start = Clock::now();
    {
        BPath path(tree.c_str());
        if (netPositive) {
            NetPositiveHandler handler;
            handler.Import(&path);
        } else {
            ExplorerHandler handler;
            handler.Import(&path);
        }
    }
    const double seconds = gfbench::Seconds(start);
    std::fflush(stdout);
    const long after = StatusKiB("VmHWM");
    const long resident = StatusKiB("VmRSS");
    const int32 records = BookHandler->CountRecords();
    if (records != shape.bookmarks + shape.folders)
        Fail("the import gave " + std::to_string(records) + " records, not "
            + std::to_string(shape.bookmarks + shape.folders));
    if (alerts.count != 0)
        Fail(std::to_string(alerts.count) + " alerts, the first: " + alerts.first);

    const double grown = 1024.0 * static_cast<double>(after - before);
    std::fprintf(report,
        "%s store of %d bookmarks in %d folders (%s)\n"
        "peak resident before the import %.1f MiB, after %.1f MiB (resident now %.1f MiB); "
        "import %.3f s\n"
        "peak grown by %.1f MiB: %.0f bytes per bookmark, %.0f per record\n",
        netPositive ? "NetPositive" : "Explorer", shape.bookmarks, shape.folders, tree.c_str(),
        before / 1024.0, after / 1024.0, resident / 1024.0, seconds, grown / (1024.0 * 1024.0),
        grown / shape.bookmarks, grown / records);
    delete BookHandler;
    BookHandler = nullptr;
    set_alert_sink(nullptr);
    gfbench::CloseReport();
    return 0;
}
