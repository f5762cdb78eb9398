// Converts generated stores NetPositive -> Explorer and Explorer -> NetPositive
// through the real handlers and times each against cp -a of its source tree,
// interleaved run by run, reporting medians.
//
//   convert_bench [--runs R] [--work DIR] [--walk-threads N] [BOOKMARKS:FOLDERS ...]
// (default 10000:1000). --walk-threads 0 converts without worker threads; by
// default the walks use as many as the conversion chooses.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <Alerts.h>
#include <BookmarkHandler.h>
#include <ExplorerHandler.h>
#include <FolderWalks.h>
#include <NetPositiveHandler.h>
#include <Path.h>

#include <BenchKit.h>

namespace {

namespace fs = std::filesystem;
using gfbench::Clock;
using gfbench::CountingAlerts;
using gfbench::Fail;
using gfbench::Median;
using gfbench::Recreate;
using gfbench::Seconds;

// One conversion as the wizard runs it: a fresh record list, an import of the
// whole source, an export of every record.
template <class From, class To>
double Convert(const std::string& source, const std::string& destination, int32* records)
{
    // The list left by the previous call is freed before the clock starts, so tearing down old
    // records is not charged to this conversion.
    delete BookHandler;
    BookHandler = nullptr;
    Clock::time_point start = Clock::now();
    // The handlers are given only a path, so the records pass from importer to exporter through
    // this global. It has to be in place before either of them is used.
    BookHandler = new BookmarkHandler();
    {
        // The importer lives in its own scope, so it is destroyed before the exporter is built,
        // and the cost of both destructors falls inside the timed span.
        From importer;
        BPath path(source.c_str());
        importer.Import(&path);
    }
    {
        To exporter;
        BPath path(destination.c_str());
        exporter.Export(&path);
    }
    // Output the handlers left buffered in stdout is written out before the clock stops, so it
    // counts towards this run and not the next one.
    std::fflush(stdout);
    double seconds = Seconds(start);
    *records = BookHandler->bookmarks.CountItems();
    return seconds;
}

// Runs cp as a separate process and returns the seconds RunTool reports. The destination should
// not exist yet: cp -a onto an existing folder would put the tree inside it instead of making the
// copy under that name.
double CopyTree(const std::string& source, const std::string& destination)
{
    return gfbench::RunTool({ "cp", "-a", source, destination });
}

// Medians in seconds for one shape. The two cp figures are 0 when the shape is a chain of folders,
// which is not copied.
struct Result {
    StoreShape shape;
    double npToIe, cpNp, ieToNp, cpIe;
};

// Generates both source stores once, then lets each run convert and copy them. The sources are
// only read, so the runs of a shape see the same input, while the outputs are made anew each time.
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
    // Folders are records too: 10000 bookmarks in 1000 folders must import as 11000 records.
    const int32 expectedRecords = shape.bookmarks + shape.folders;
    // The two conversions and the two copies take turns within a run, so a slow spell of the
    // machine falls on both sides of a ratio rather than on one.
    for (int run = 0; run < runs; run++) {
        int32 records = 0;
        Recreate(toExplorer, true);
        npToIe.push_back(
            Convert<NetPositiveHandler, ExplorerHandler>(netPositive, toExplorer, &records));
        // Checked in each run, so an import that dropped records cannot pass for a fast one.
        if (records != expectedRecords)
            Fail("NetPositive import gave " + std::to_string(records) + " records, not "
                + std::to_string(expectedRecords));
        // cp -a reaches files by their paths: a chain deeper than PATH_MAX is beyond it.
        const bool copyable = shape.branching > 1;
        Recreate(copy, false);
        // A chain pushes 0.0, which stands for "not measured" and keeps this list as long as the
        // list of conversion times.
        cpNp.push_back(copyable ? CopyTree(netPositive, copy) : 0.0);

        Recreate(toNetPositive, true);
        ieToNp.push_back(
            Convert<ExplorerHandler, NetPositiveHandler>(explorer, toNetPositive, &records));
        if (records != expectedRecords)
            Fail("Explorer import gave " + std::to_string(records) + " records, not "
                + std::to_string(expectedRecords));
        Recreate(copy, false);
        cpIe.push_back(copyable ? CopyTree(explorer, copy) : 0.0);
    }
    // The counter belongs to main and is shared by the shapes, so one alert in any run so far is
    // enough to fail here.
    if (alerts->count != 0)
        Fail(std::to_string(alerts->count) + " alerts, the first: " + alerts->first);
    // The output folders are recreated at the start of each run, so this sees what the last run
    // wrote. Folders are not counted, hence the comparison with the bookmarks alone.
    if (gfbench::CountFiles(toExplorer) != shape.bookmarks
        || gfbench::CountFiles(toNetPositive) != shape.bookmarks)
        Fail("a conversion wrote the wrong number of bookmark files");
    // Clears this shape's stores before the next shape is generated, so large trees do not pile up
    // in the work folder.
    Recreate(base, false);
    return { shape, Median(npToIe), Median(cpNp), Median(ieToNp), Median(cpIe) };
}

}  // namespace

int main(int argc, char** argv)
{
    gfbench::Arguments arguments;
    arguments.work = GLEANFOLD_BENCH_WORK;
    // Called for words the shared parser leaves to this program. Returning false hands the word
    // back as unknown.
    gfbench::ParseArguments(argc, argv, true, &arguments, [](char** words, int* i) {
        if (std::strcmp(words[*i], "--walk-threads") != 0)
            return false;
        // Advancing the index through the pointer consumes the option's value, so the parser does
        // not go on to read it as a shape.
        set_walk_threads(std::atoi(words[++*i]));
        return true;
    });
    const int runs = arguments.runs;
    std::vector<StoreShape> shapes = arguments.shapes;
    if (shapes.empty())
        shapes.push_back({ 10000, 1000 });

    const std::string work = gfbench::FreshWorkFolder(arguments.work);
    gfbench::ReportBesideLog(work + "/stdout.log");
    // The table goes to this stream and not to stdout, which Convert flushes as part of its
    // timing.
    FILE* const report = gfbench::Report();
    CountingAlerts alerts;
    // The sink is a pointer to a local of main, so it is taken back with set_alert_sink(nullptr)
    // before main returns.
    set_alert_sink(&alerts);

    std::fprintf(report, "median of %d runs each, seconds; work folder %s\n", runs, work.c_str());
    std::fprintf(report, "%10s %8s %6s | %9s %9s %6s | %9s %9s %6s | %8s %8s\n", "bookmarks",
        "folders", "branch", "NP->IE", "cp -a NP", "ratio", "IE->NP", "cp -a IE", "ratio",
        "us/entry", "us/entry");
    std::vector<Result> results;
    for (const StoreShape& shape : shapes) {
        Result r = Measure(work, shape, runs, &alerts);
        results.push_back(r);
        // Folders cost work as well as bookmarks, so the time is spread over both: 0.55 s for
        // 10000 bookmarks in 1000 folders is 50 us per entry.
        const double entries = r.shape.bookmarks + r.shape.folders;
        std::fprintf(report, "%10d %8d %6d | %9.3f %9.3f %6.2f | %9.3f %9.3f %6.2f | %8.1f %8.1f\n",
            r.shape.bookmarks, r.shape.folders, r.shape.branching, r.npToIe, r.cpNp,
            r.npToIe / r.cpNp, r.ieToNp, r.cpIe, r.ieToNp / r.cpIe, 1e6 * r.npToIe / entries,
            1e6 * r.ieToNp / entries);
        // Rows appear as soon as their shape is done, which matters when a later shape runs for
        // long.
        std::fflush(report);
    }
    // Starts at the second result, so a single shape prints no comparison. Going from 10000 to
    // 200000 bookmarks, a factor near 20 means the time grows in line with the size.
    for (size_t i = 1; i < results.size(); i++) {
        const Result& first = results[0];
        const Result& r = results[i];
        std::fprintf(report,
            "%d bookmarks against %d: NP->IE %.2fx, IE->NP %.2fx, cp -a %.2fx / %.2fx\n",
            r.shape.bookmarks, first.shape.bookmarks, r.npToIe / first.npToIe,
            r.ieToNp / first.ieToNp, r.cpNp / first.cpNp, r.cpIe / first.cpIe);
    }
    // The last conversion leaves its record list behind, since Convert frees a list only when it
    // is called again.
    delete BookHandler;
    BookHandler = nullptr;
    set_alert_sink(nullptr);
    gfbench::CloseReport();
    return 0;
}
