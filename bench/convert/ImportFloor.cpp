// The import of a folder store through its handler against the bare reader of
// the same tree, reached by descriptors (BareDeepReader.h) so that a chain of
// folders deeper than any path is read too. For each shape, run by run: the
// bare read on one thread and on the pool's threads, and the handler's import
// (a fresh record list, the trace lines sent to a log) on the pool's workers
// and without workers. A chain (BRANCHING 1) is compared per entry with the
// flat tree of the same size in the same run. Beside the import on workers,
// the walking thread's own CPU time and the part of it outside the kernel:
// what it spends per record, its waits for the workers left out.
//
//   import_floor [--runs R] [--work DIR] [--columns bare,workers,alone]
//                [BOOKMARKS:FOLDERS[:BRANCHING] ...]
//   (defaults: 5 runs, every column, 10000:1000 10000:1000:1; a column left
//   out is not run, so that a profile holds only the others)

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <sys/resource.h>
#include <tuple>
#include <vector>

#include <BookmarkHandler.h>
#include <ExplorerHandler.h>
#include <FolderWalks.h>
#include <NetPositiveHandler.h>
#include <Path.h>
#include <TaskPool.h>

#include <BareDeepReader.h>
#include <BenchKit.h>

namespace {

using gfbench::Clock;
using gfbench::Fail;
using gfbench::Median;
using gfbench::Recreate;
using gfbench::Seconds;

void Check(const std::string& error)
{
    if (!error.empty())
        Fail(error);
}

double BareRead(const std::string& root, BareKind kind, int32 threads, const StoreShape& shape)
{
    BareCounts counts;
    const Clock::time_point start = Clock::now();
    Check(ReadBareStoreByDescriptors(root, kind, threads, &counts));
    const double seconds = Seconds(start);
    if (counts.bookmarks != shape.bookmarks || counts.folders != shape.folders)
        Fail("the bare reader found " + std::to_string(counts.bookmarks) + " bookmarks in "
            + std::to_string(counts.folders) + " folders of " + root);
    return seconds;
}

double ThreadCpuSeconds()
{
    struct timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Of that, the part spent outside the kernel: what the walk's own code costs,
// without its system calls and faults, which the file system's load sways.
double ThreadUserSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec)
        + 1e-6 * static_cast<double>(usage.ru_utime.tv_usec);
}

struct ImportTimes {
    double seconds;
    double walkCpu;  // of the thread that walks, which is this one
    double walkUser;
};

template <class Handler>
ImportTimes HandlerImport(const std::string& root, int32 threads, const StoreShape& shape)
{
    set_walk_threads(threads);
    BookHandler = new BookmarkHandler();
    const Clock::time_point start = Clock::now();
    const double cpuStart = ThreadCpuSeconds();
    const double userStart = ThreadUserSeconds();
    {
        Handler importer;
        BPath path(root.c_str());
        importer.Import(&path);
    }
    std::fflush(stdout);
    const ImportTimes times
        = { Seconds(start), ThreadCpuSeconds() - cpuStart, ThreadUserSeconds() - userStart };
    set_walk_threads(-1);
    const int32 records = BookHandler->CountRecords();
    delete BookHandler;
    BookHandler = nullptr;
    if (records != shape.bookmarks + shape.folders)
        Fail("the import of " + root + " gave " + std::to_string(records) + " records");
    return times;
}

struct Medians {
    double bareOne, bareMany, pooled, walkCpu, walkUser, alone;
};

struct Columns {
    bool bare = true;
    bool workers = true;
    bool alone = true;
};

bool ParseColumns(const char* list, Columns* columns)
{
    *columns = { false, false, false };
    std::string rest = list;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string word = rest.substr(0, comma);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        if (word == "bare")
            columns->bare = true;
        else if (word == "workers")
            columns->workers = true;
        else if (word == "alone")
            columns->alone = true;
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    gfbench::Arguments arguments;
    arguments.work = GLEANFOLD_BENCH_WORK;
    Columns columns;
    gfbench::ParseArguments(argc, argv, true, &arguments, [&](char** words, int* i) {
        if (std::strcmp(words[*i], "--columns") != 0)
            return false;
        if (!ParseColumns(words[*i + 1], &columns))
            Fail(std::string("--columns takes bare, workers and alone, not ") + words[*i + 1]);
        *i += 1;
        return true;
    });
    std::vector<StoreShape> shapes = arguments.shapes;
    if (shapes.empty())
        shapes = { { 10000, 1000, 10 }, { 10000, 1000, 1 } };

    const std::string work = gfbench::FreshWorkFolder(arguments.work);
    gfbench::ReportBesideLog(work + "/stdout.log");
    FILE* const report = gfbench::Report();
    gfbench::CountingAlerts alerts;
    set_alert_sink(&alerts);
    const int32 threads = TaskPool::DefaultThreadCount();

    std::fprintf(report,
        "median of %d runs each, seconds (µs per entry); the pool has %d threads\n", arguments.runs,
        static_cast<int>(threads));
    std::fprintf(report, "%5s %10s %8s %6s | %16s %16s | %16s %16s %16s | %16s\n", "store",
        "bookmarks", "folders", "branch", "bare, 1 thread", "bare, pool", "import, workers",
        "walk CPU", "walk user CPU", "no workers");
    // By store, size and branching, for the chains' comparison with the flat trees.
    std::map<std::tuple<int, int32, int32, int32>, Medians> found;
    for (BareKind kind : { BareKind::NetPositive, BareKind::Explorer }) {
        const char* label = kind == BareKind::NetPositive ? "NP" : "IE";
        for (const StoreShape& shape : shapes) {
            const std::string root = work + "/store";
            Recreate(root, false);
            Check(kind == BareKind::NetPositive ? WriteNetPositiveStore(root, shape)
                                                : WriteExplorerStore(root, shape));
            auto import = kind == BareKind::NetPositive ? HandlerImport<NetPositiveHandler>
                                                        : HandlerImport<ExplorerHandler>;
            std::vector<double> bareOne, bareMany, pooled, walkCpu, walkUser, alone;
            for (int run = 0; run < arguments.runs; run++) {
                if (columns.bare) {
                    bareOne.push_back(BareRead(root, kind, 1, shape));
                    bareMany.push_back(BareRead(root, kind, threads, shape));
                }
                if (columns.workers) {
                    const ImportTimes times = import(root, threads, shape);
                    pooled.push_back(times.seconds);
                    walkCpu.push_back(times.walkCpu);
                    walkUser.push_back(times.walkUser);
                }
                if (columns.alone)
                    alone.push_back(import(root, 0, shape).seconds);
            }
            // A column not run reads 0.
            auto median = [](const std::vector<double>& values) {
                return values.empty() ? 0.0 : Median(values);
            };
            const Medians m = { median(bareOne), median(bareMany), median(pooled), median(walkCpu),
                median(walkUser), median(alone) };
            found[{ static_cast<int>(kind), shape.bookmarks, shape.folders, shape.branching }] = m;
            const double entries = 1e-6 * (shape.bookmarks + shape.folders);
            auto cell = [&](double seconds) {
                static char text[6][32];
                static int next = 0;
                char* out = text[next++ % 6];
                std::snprintf(out, 32, "%.3f (%.1f)", seconds, seconds / entries);
                return out;
            };
            std::fprintf(report, "%5s %10d %8d %6d | %16s %16s | %16s %16s %16s | %16s\n", label,
                shape.bookmarks, shape.folders, shape.branching, cell(m.bareOne), cell(m.bareMany),
                cell(m.pooled), cell(m.walkCpu), cell(m.walkUser), cell(m.alone));
            std::fflush(report);
        }
    }
    // Same sizes, so the ratio of seconds is the ratio per entry.
    for (const auto& [key, chain] : found) {
        const auto [kind, bookmarks, folders, branching] = key;
        if (branching != 1)
            continue;
        const auto flat = found.find({ kind, bookmarks, folders, 10 });
        if (flat == found.end())
            continue;
        const Medians& f = flat->second;
        std::fprintf(report,
            "%s %d:%d, chain / flat per entry: bare pool %.2f, import on workers %.2f, "
            "without workers %.2f; import on workers / without: chain %.2f, flat %.2f\n",
            kind == static_cast<int>(BareKind::NetPositive) ? "NP" : "IE", bookmarks, folders,
            chain.bareMany / f.bareMany, chain.pooled / f.pooled, chain.alone / f.alone,
            chain.pooled / chain.alone, f.pooled / f.alone);
    }
    set_alert_sink(nullptr);
    if (alerts.count != 0)
        Fail(std::to_string(alerts.count) + " alerts were raised, the first: " + alerts.first);
    gfbench::CloseReport();
    Recreate(work, false);
    return 0;
}
