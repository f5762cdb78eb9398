// The export half alone: each shape's records imported once, untimed, then
// exported into a fresh folder run by run, beside the bare writer (BareStore.h)
// of the same tree on as many threads as the export's workers, interleaved.
// Per entry (bookmarks and folders) against the first shape: a chain of
// folders or one large folder is compared with a flat tree of the same size.
//
//   export_bench [--runs R] [--work DIR] [--walk-threads N] [BOOKMARKS:FOLDERS[:BRANCHING] ...]
// (default 10000:1000 10000:1000:1 200000:200 200000:1)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <BareStore.h>
#include <BookmarkHandler.h>
#include <ExplorerHandler.h>
#include <FolderWalks.h>
#include <NetPositiveHandler.h>
#include <Path.h>

#include <BenchKit.h>

namespace {

using gfbench::Clock;
using gfbench::CountingAlerts;
using gfbench::Fail;
using gfbench::Median;
using gfbench::Recreate;

// Seconds, with one element per run in each list. Each export is followed in its run by the bare
// write it is compared with.
struct Times {
    std::vector<double> toExplorer, floorExplorer, toNetPositive, floorNetPositive;
};

// Replaces the global record list with the contents of one source. The list stays behind for
// Export, which takes no records as an argument.
template <class Handler>
void Import(const std::string& source)
{
    delete BookHandler;
    BookHandler = new BookmarkHandler();
    Handler importer;
    BPath path(source.c_str());
    importer.Import(&path);
}

// Writes out whatever the global list holds, so an Import of the other format must come first.
// Emptying the destination is left out of the time.
template <class Handler>
double Export(const std::string& destination)
{
    Recreate(destination, true);
    const Clock::time_point start = Clock::now();
    {
        // Scoped so that the handler's destructor runs before the clock is read; work it puts off
        // until then still counts.
        Handler exporter;
        BPath path(destination.c_str());
        exporter.Export(&path);
    }
    std::fflush(stdout);
    return gfbench::Seconds(start);
}

// Writes the same tree without the handlers or the record list, giving the time an export can be
// measured against.
double Floor(
    const std::string& destination, BareKind kind, const BareTree& tree, const StoreShape& shape)
{
    Recreate(destination, true);
    // A setting of 0 walk threads means the conversion works without workers. The writing still
    // needs one thread, so the floor then uses 1.
    const int32 threads = std::max<int32>(walk_threads(), 1);
    const Clock::time_point start = Clock::now();
    // Branching 1 is a single chain of nested folders, which takes the chain writer; other shapes
    // take the ordinary one.
    const std::string error = shape.branching == 1
        ? WriteBareChain(destination, kind, tree, threads)
        : WriteBareStore(destination, kind, tree, threads);
    const double seconds = gfbench::Seconds(start);
    if (!error.empty())
        Fail(error);
    return seconds;
}

// Prepares both sources and their bare trees untimed, then gives each run four writes into one
// output folder. Each write empties that folder first, so results have to be checked before the
// next one starts.
Times Measure(const std::string& work, const StoreShape& shape, int runs, CountingAlerts* alerts)
{
    const std::string base = work + "/" + std::to_string(shape.bookmarks) + "-"
        + std::to_string(shape.folders) + "-" + std::to_string(shape.branching);
    const std::string netPositive = base + "/netpositive";
    const std::string explorer = base + "/explorer";
    const std::string output = base + "/output";
    Recreate(base, true);
    if (std::string error = WriteNetPositiveStore(netPositive, shape); !error.empty())
        Fail(error);
    if (std::string error = WriteExplorerStore(explorer, shape); !error.empty())
        Fail(error);
    BareTree fromNp, fromIe;
    const bool chain = shape.branching == 1;
    // The trees for the floor are read once, with a fixed 8 threads, as this is only preparation.
    // Each holds what the opposite format's writer will be given.
    if (std::string error = chain ? ReadBareChain(netPositive, BareKind::NetPositive, 8, &fromNp)
                                  : ReadBareStore(netPositive, BareKind::NetPositive, 8, &fromNp);
        !error.empty())
        Fail(error);
    if (std::string error = chain ? ReadBareChain(explorer, BareKind::Explorer, 8, &fromIe)
                                  : ReadBareStore(explorer, BareKind::Explorer, 8, &fromIe);
        !error.empty())
        Fail(error);

    Times times;
    const int32 expected = shape.bookmarks + shape.folders;
    for (int run = 0; run < runs; run++) {
        // Imported again in each run because the list holds one source at a time, and the second
        // half of the previous run left the Explorer records in it.
        Import<NetPositiveHandler>(netPositive);
        // Bookmarks and folders both count as records, so 10000:1000 must give 11000. Exporting a
        // shorter list would look faster than it is.
        if (BookHandler->CountRecords() != expected)
            Fail("the NetPositive import gave " + std::to_string(BookHandler->CountRecords()));
        times.toExplorer.push_back(Export<ExplorerHandler>(output));
        // Counts the handler's files before Floor clears the folder for its own.
        if (gfbench::CountFiles(output) != shape.bookmarks)
            Fail("the export to Explorer wrote the wrong number of files");
        times.floorExplorer.push_back(Floor(output, BareKind::Explorer, fromNp, shape));

        // Drops the NetPositive records, so the export below works from what the Explorer import
        // produced.
        Import<ExplorerHandler>(explorer);
        if (BookHandler->CountRecords() != expected)
            Fail("the Explorer import gave " + std::to_string(BookHandler->CountRecords()));
        times.toNetPositive.push_back(Export<NetPositiveHandler>(output));
        if (gfbench::CountFiles(output) != shape.bookmarks)
            Fail("the export to NetPositive wrote the wrong number of files");
        times.floorNetPositive.push_back(Floor(output, BareKind::NetPositive, fromIe, shape));
    }
    // Alerts are looked at once the runs are over, outside the timings. One raised by an import
    // counts as much as one raised by an export.
    if (alerts->count != 0)
        Fail(std::to_string(alerts->count) + " alerts, the first: " + alerts->first);
    Recreate(base, false);
    return times;
}

}  // namespace

int main(int argc, char** argv)
{
    gfbench::Arguments arguments;
    arguments.work = GLEANFOLD_BENCH_WORK;
    // Takes the option and its value together by moving the index on; other words are returned to
    // the shared parser.
    gfbench::ParseArguments(argc, argv, true, &arguments, [](char** words, int* i) {
        if (std::strcmp(words[*i], "--walk-threads") != 0)
            return false;
        set_walk_threads(std::atoi(words[++*i]));
        return true;
    });
    std::vector<StoreShape> shapes = arguments.shapes;
    // The order matters, as the first shape is the yardstick for the "x first" columns. The first
    // two shapes have 11000 entries each and differ only in depth; the last two have about 200000
    // and differ in how many bookmarks share a folder.
    if (shapes.empty())
        shapes = { { 10000, 1000 }, { 10000, 1000, 1 }, { 200000, 200 }, { 200000, 1 } };

    const std::string work = gfbench::FreshWorkFolder(arguments.work);
    gfbench::ReportBesideLog(work + "/stdout.log");
    FILE* const report = gfbench::Report();
    CountingAlerts alerts;
    set_alert_sink(&alerts);

    std::fprintf(report,
        "export alone, median of %d runs each, seconds; %d workers, the bare writer on as many "
        "threads\n",
        arguments.runs, walk_threads());
    std::fprintf(report, "%10s %8s %6s | %8s %8s %6s %8s %7s | %8s %8s %6s %8s %7s\n", "bookmarks",
        "folders", "branch", "to IE", "bare IE", "ratio", "us/entry", "x first", "to NP", "bare NP",
        "ratio", "us/entry", "x first");
    // Microseconds per entry of the first shape, kept across the loop for the later rows.
    double firstIe = 0, firstNp = 0;
    for (size_t s = 0; s < shapes.size(); s++) {
        const StoreShape& shape = shapes[s];
        const Times t = Measure(work, shape, arguments.runs, &alerts);
        const double entries = shape.bookmarks + shape.folders;
        // Dividing by the entries makes shapes of different size comparable: 0.22 s for 11000
        // entries is 20 us, and a larger shape at 30 us would show 1.50 in "x first".
        const double ie = 1e6 * Median(t.toExplorer) / entries;
        const double np = 1e6 * Median(t.toNetPositive) / entries;
        // Set before the row is printed, so the first row divides by its own figures and shows
        // 1.00.
        if (s == 0) {
            firstIe = ie;
            firstNp = np;
        }
        std::fprintf(report,
            "%10d %8d %6d | %8.3f %8.3f %6.2f %8.2f %7.2f | %8.3f %8.3f %6.2f %8.2f %7.2f\n",
            shape.bookmarks, shape.folders, shape.branching, Median(t.toExplorer),
            Median(t.floorExplorer), Median(t.toExplorer) / Median(t.floorExplorer), ie,
            ie / firstIe, Median(t.toNetPositive), Median(t.floorNetPositive),
            Median(t.toNetPositive) / Median(t.floorNetPositive), np, np / firstNp);
        std::fflush(report);
    }
    // The last Import leaves its list in the global, and the alert sink still points at a local of
    // main; both are cleared before returning.
    delete BookHandler;
    BookHandler = nullptr;
    set_alert_sink(nullptr);
    gfbench::CloseReport();
    return 0;
}
