// The floor under both conversions: bare readers and writers (BareStore.h) on
// N threads, timed on the same generated stores convert_bench converts.
// NP -> IE is a bare read of the NetPositive store plus a bare write of the
// Explorer tree the conversion makes of it; IE -> NP the other way round.
//
//   convert_floor [--runs R] [--threads N,M,...] [--work DIR] [BOOKMARKS:FOLDERS[:BRANCHING] ...]
//   (defaults: 5 runs, threads 1,8, 10000:1000; branching 1 is one chain of folders)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <BareStore.h>
#include <BenchKit.h>

namespace {

using gfbench::Clock;
using gfbench::Fail;
using gfbench::Median;
using gfbench::Recreate;

// The store functions report failure as a message and success as an empty string; this turns a
// message into a failed benchmark.
void Check(const std::string& error)
{
    if (!error.empty())
        Fail(error);
}

// A chain of folders (branching 1) is deeper than any path: read and written
// by descriptors, down the chain.
std::string ReadBare(
    const std::string& root, BareKind kind, int32 threads, const StoreShape& shape, BareTree* tree)
{
    return shape.branching == 1 ? ReadBareChain(root, kind, threads, tree)
                                : ReadBareStore(root, kind, threads, tree);
}

std::string WriteBare(const std::string& root, BareKind kind, const BareTree& tree, int32 threads,
    const StoreShape& shape)
{
    // Has to make the same choice as ReadBare, because a chain's tree is also too deep to be
    // written by paths.
    return shape.branching == 1 ? WriteBareChain(root, kind, tree, threads)
                                : WriteBareStore(root, kind, tree, threads);
}

// Seconds of one bare read; the tree it found must hold the whole store.
double TimeRead(const std::string& root, BareKind kind, int32 threads, const StoreShape& shape)
{
    // Made before the clock starts, but filled within the timed span, so the cost of growing its
    // lists is part of the read.
    BareTree tree;
    const Clock::time_point start = Clock::now();
    Check(ReadBare(root, kind, threads, shape, &tree));
    const double seconds = gfbench::Seconds(start);
    // Compared after the clock has stopped. A read that missed part of the store would otherwise
    // give a floor that is too low.
    if (static_cast<int32>(tree.bookmarks.size()) != shape.bookmarks
        || static_cast<int32>(tree.folders.size()) != shape.folders)
        Fail("a bare read of " + root + " found " + std::to_string(tree.bookmarks.size())
            + " bookmarks in " + std::to_string(tree.folders.size()) + " folders");
    return seconds;
}

// Times writing an already loaded tree into an empty folder. Clearing the previous output happens
// before the clock starts, and the number of files written is left for the caller to check.
double TimeWrite(const std::string& root, BareKind kind, const BareTree& tree, int32 threads,
    const StoreShape& shape)
{
    Recreate(root, true);
    const Clock::time_point start = Clock::now();
    Check(WriteBare(root, kind, tree, threads, shape));
    return gfbench::Seconds(start);
}

// The timings of one thread count, in seconds. The same index in the four lists means the same
// run, which main relies on when it adds a read to a write.
struct Times {
    std::vector<double> readNp, writeIe, readIe, writeNp;
};

// Splits a comma-separated list in the order given: "1,8" becomes 1 and 8. An empty item, as in
// "1,,8", is refused, while a trailing comma adds no item.
std::vector<int32> ParseThreads(const char* text)
{
    std::vector<int32> counts;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        const int count = std::atoi(item.c_str());
        // atoi gives 0 for text that does not start with a number, so this one test refuses words
        // and empty items along with zero and negative counts.
        if (count <= 0)
            Fail(std::string("threads are a list of counts, not \"") + text + "\"");
        counts.push_back(count);
    }
    return counts;
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before the arguments are parsed, so that complaints about them also stay out of the
    // table, which is printed to stdout.
    gfbench::FailTo(stderr);
    std::vector<int32> threadCounts = { 1, 8 };
    gfbench::Arguments arguments;
    arguments.work = GLEANFOLD_BENCH_WORK;
    // The list is captured by reference because --threads replaces the default 1,8 as a whole; it
    // does not add to it.
    gfbench::ParseArguments(argc, argv, true, &arguments, [&threadCounts](char** words, int* i) {
        if (std::strcmp(words[*i], "--threads") != 0)
            return false;
        threadCounts = ParseThreads(words[++*i]);
        return true;
    });
    const int runs = arguments.runs;
    std::vector<StoreShape> shapes = arguments.shapes;
    if (shapes.empty())
        shapes.push_back({ 10000, 1000 });

    const std::string work = gfbench::FreshWorkFolder(arguments.work);

    std::printf("median of %d runs each, seconds; work folder %s\n", runs, work.c_str());
    std::printf("%10s %8s %6s %7s | %8s %8s %8s | %8s %8s %8s\n", "bookmarks", "folders", "branch",
        "threads", "read NP", "write IE", "NP->IE", "read IE", "write NP", "IE->NP");
    for (const StoreShape& shape : shapes) {
        const std::string base = work + "/" + std::to_string(shape.bookmarks) + "-"
            + std::to_string(shape.folders) + "-" + std::to_string(shape.branching);
        const std::string netPositive = base + "/netpositive";
        const std::string explorer = base + "/explorer";
        const std::string output = base + "/output";
        // The two source stores are generated once per shape and then only read, so the thread
        // counts and runs are compared on the same files.
        Recreate(base, true);
        Check(WriteNetPositiveStore(netPositive, shape));
        Check(WriteExplorerStore(explorer, shape));
        // What each conversion writes: the bookmarks of its source, untimed.
        BareTree fromNp, fromIe;
        // These reads always use 8 threads, whatever --threads says, since they only prepare
        // input. The tree from NetPositive feeds the Explorer writes, and the tree from Explorer
        // feeds the NetPositive writes.
        Check(ReadBare(netPositive, BareKind::NetPositive, 8, shape, &fromNp));
        Check(ReadBare(explorer, BareKind::Explorer, 8, shape, &fromIe));

        // Indexed like threadCounts: times[t] belongs to threadCounts[t].
        std::vector<Times> times(threadCounts.size());
        for (int run = 0; run < runs; run++) {
            // Thread counts alternate inside a run instead of each finishing its runs in turn, so
            // a drift in the machine's speed does not favour one of them.
            for (size_t t = 0; t < threadCounts.size(); t++) {
                const int32 threads = threadCounts[t];
                times[t].readNp.push_back(
                    TimeRead(netPositive, BareKind::NetPositive, threads, shape));
                times[t].writeIe.push_back(
                    TimeWrite(output, BareKind::Explorer, fromNp, threads, shape));
                // Must come before the NetPositive write below, which empties and reuses the same
                // output folder. The count lies outside the timed span.
                if (gfbench::CountFiles(output) != shape.bookmarks)
                    Fail("the bare Explorer tree holds the wrong number of files");
                times[t].readIe.push_back(TimeRead(explorer, BareKind::Explorer, threads, shape));
                times[t].writeNp.push_back(
                    TimeWrite(output, BareKind::NetPositive, fromIe, threads, shape));
                if (gfbench::CountFiles(output) != shape.bookmarks)
                    Fail("the bare NetPositive tree holds the wrong number of files");
            }
        }
        for (size_t t = 0; t < threadCounts.size(); t++) {
            const Times& m = times[t];
            std::vector<double> npToIe, ieToNp;
            for (size_t r = 0; r < m.readNp.size(); r++) {
                // Read and write are added run by run, and the median is taken of the sums. Reads
                // of 1, 2, 9 with writes of 5, 1, 1 give sums 6, 3, 10 and a median of 6, though
                // the separate medians are 2 and 1. The printed total therefore need not equal the
                // two columns before it.
                npToIe.push_back(m.readNp[r] + m.writeIe[r]);
                ieToNp.push_back(m.readIe[r] + m.writeNp[r]);
            }
            std::printf("%10d %8d %6d %7d | %8.3f %8.3f %8.3f | %8.3f %8.3f %8.3f\n",
                shape.bookmarks, shape.folders, shape.branching, threadCounts[t], Median(m.readNp),
                Median(m.writeIe), Median(npToIe), Median(m.readIe), Median(m.writeNp),
                Median(ieToNp));
        }
        std::fflush(stdout);
        // Removes the sources and the last output before the next shape fills the same work
        // folder.
        Recreate(base, false);
    }
    return 0;
}
