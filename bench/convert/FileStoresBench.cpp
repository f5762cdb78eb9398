// Reads generated Opera hotlists and XBEL files through their codecs, from
// the file to the entries in the record list's meanings, and times each read
// against Python's own reading of the same file (a line loop for the hotlist,
// xml.etree for XBEL), interleaved run by run, reporting medians.
//
//   file_stores_bench [--runs R] [--work DIR] [BOOKMARKS:FOLDERS ...]   (default 100000:1000)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <opera/Hotlist.h>
#include <xbel/Xbel.h>

#include <BenchKit.h>

namespace {

namespace fs = std::filesystem;
using gfbench::Clock;
using gfbench::Fail;
using gfbench::Median;
using gfbench::Seconds;
using Shape = StoreShape;

// The baselines time the whole read inside Python, the file's opening
// included, and leave out Python's start-up.
const char kPythonHotlist[] = "import sys, time\n"
                              "start = time.perf_counter()\n"
                              "records = []\n"
                              "current = None\n"
                              "with open(sys.argv[1], encoding='utf-8') as f:\n"
                              "    for line in f:\n"
                              "        line = line.rstrip('\\r\\n')\n"
                              "        if line.startswith('#'):\n"
                              "            current = {'record': line}\n"
                              "            records.append(current)\n"
                              "        elif not line or line == '-':\n"
                              "            current = None\n"
                              "        elif current is not None:\n"
                              "            key, _, value = line.lstrip('\\t ').partition('=')\n"
                              "            current[key] = value.replace('\\x02\\x02', '\\n')\n"
                              "print(time.perf_counter() - start)\n";

// ET.parse builds the whole tree in memory, and the count then walks it once. Only the elapsed
// seconds are printed, because the caller reads the output as a single number.
const char kPythonXbel[] = "import sys, time, xml.etree.ElementTree as ET\n"
                           "start = time.perf_counter()\n"
                           "tree = ET.parse(sys.argv[1])\n"
                           "count = sum(1 for _ in tree.iter('bookmark'))\n"
                           "print(time.perf_counter() - start)\n";

// The conversion benchmark's shape: ten subfolders below each folder, breadth
// first, the bookmarks dealt out over the folders in turn; dates on every
// entry and a description on every tenth bookmark.
std::vector<StoreEntry> Entries(const Shape& shape)
{
    // Subfolders are indices into the folders list and bookmarks are running numbers, so the tree
    // is laid out before any entry is made.
    struct Folder {
        std::vector<size_t> subfolders;
        std::vector<int32> bookmarks;
    };
    std::vector<Folder> folders(static_cast<size_t>(shape.folders));
    // The parent moves on once it has ten subfolders: folders 1 to 10 go below folder 0, and
    // folder 11 is the first below folder 1. The parent's index stays below the child's, so no
    // folder can end up inside itself.
    for (size_t child = 1, parent = 0; child < folders.size(); child++) {
        if (folders[parent].subfolders.size() == 10)
            parent++;
        folders[parent].subfolders.push_back(child);
    }
    // Needs at least one folder, because of the remainder. With 1000 folders, bookmark 1005 goes
    // into folder 5.
    for (int32 i = 0; i < shape.bookmarks; i++)
        folders[static_cast<size_t>(i % shape.folders)].bookmarks.push_back(i);

    std::vector<StoreEntry> entries;
    // A stack of folder index and level replaces recursion. It starts with folder 0 at level 0,
    // the top of the whole tree.
    std::vector<std::pair<size_t, uint32>> pending { { 0, 0 } };
    while (!pending.empty()) {
        // Copies the pair; a reference to the last element would dangle after the pop_back that
        // follows.
        const auto [index, level] = pending.back();
        pending.pop_back();
        // This reference holds only until the next emplace_back, which may move the list, so the
        // folder's fields are filled in before its bookmarks are added.
        StoreEntry& folder = entries.emplace_back();
        folder.isDir = true;
        folder.level = level;
        folder.title = "Folder " + std::to_string(index);
        folder.added = std::to_string(1700000000 + index);
        // A folder's own bookmarks come straight after it and one level deeper, ahead of its
        // subfolders. Position and level together are what tell an entry's parent.
        for (const int32 i : folders[index].bookmarks) {
            StoreEntry& bookmark = entries.emplace_back();
            bookmark.level = level + 1;
            bookmark.title = "Bookmark " + std::to_string(i) + " about things & more";
            // The remainder spreads the addresses over at most 997 hosts, so bookmark 1000 is on
            // site3, while the page number keeps each address distinct.
            bookmark.url = "https://site" + std::to_string(i % 997) + ".example/path/page"
                + std::to_string(i) + ".html?ref=bench&id=" + std::to_string(i);
            bookmark.added = std::to_string(1700000000 + i);
            // Grows twice as fast as the added date, so a visit never comes before the adding:
            // bookmark 5 is added at 1700000005 and visited at 1700000010.
            bookmark.visited = std::to_string(1700000000 + 2 * i);
            if (i % 10 == 0)
                bookmark.description = "Why bookmark " + std::to_string(i) + " was kept";
        }
        // Pushed in reverse so that the first subfolder is popped first. After folder 0 comes
        // folder 1, and then 1's own subfolders from 11 on, before folder 2 has its turn.
        for (auto at = folders[index].subfolders.rbegin(); at != folders[index].subfolders.rend();
             ++at)
            pending.emplace_back(*at, level + 1);
    }
    return entries;
}

// Times one call of a reader that returns how many entries it found. The comparison follows the
// second clock reading, so it costs the result nothing.
template <class Read>
double TimedRead(const Read& read, size_t expected)
{
    const Clock::time_point start = Clock::now();
    const size_t count = read();
    const double seconds = Seconds(start);
    if (count != expected)
        Fail(
            "the read gave " + std::to_string(count) + " entries, not " + std::to_string(expected));
    return seconds;
}

// Returns the seconds the program itself printed. RunTool's own return value is dropped, since it
// would include starting the interpreter.
double Python(const char* program, const std::string& file)
{
    std::string printed;
    // With -c, Python puts the words after the program into sys.argv from index 1, which is where
    // both programs look for the file.
    gfbench::RunTool({ "python3", "-c", program, file }, &printed);
    return std::atof(printed.c_str());
}

// One store's figures: the file size in units of 1000000 bytes and the median seconds of the codec
// and of Python.
struct Result {
    double megabytes;
    double ours, python;
};

struct Measured {
    Result hotlist, xbel;
};

// Writes the same entries to one file of each kind, then reads both back in each run. The folder
// is named after the bookmark count alone, so it is cleared at the start and removed at the end.
Measured Measure(const std::string& work, const Shape& shape, int runs)
{
    const std::string base = work + "/" + std::to_string(shape.bookmarks);
    fs::remove_all(base);
    fs::create_directories(base);
    const std::vector<StoreEntry> entries = Entries(shape);
    const std::string hotlist = base + "/bookmarks.adr";
    const std::string xbel = base + "/bookmarks.xml";
    // Neither file exists yet, so each merge creates its store. Both merges run before the loop
    // looks at the first status, as the list is built in full beforehand.
    for (const StoreStatus& made :
        { MergeIntoHotlistFile(hotlist, entries), MergeIntoXbelFile(xbel, entries) }) {
        if (!made.Ok())
            Fail(made.message);
    }

    auto readHotlist = [&] {
        // A new root per call, so that a read never adds to the nodes of an earlier one. It is
        // destroyed as the lambda returns, which puts freeing the tree inside the timed span.
        HotlistNode root;
        const StoreStatus status = ReadHotlistFile(hotlist, &root);
        if (!status.Ok())
            Fail(status.message);
        // Turning the nodes into flat entries is part of what is timed. Their number must match
        // the generated list, folders included.
        return HotlistEntries(root).size();
    };
    auto readXbel = [&] {
        XbelNode root;
        const StoreStatus status = ReadXbelFile(xbel, &root);
        if (!status.Ok())
            Fail(status.message);
        return XbelEntries(root).size();
    };
    std::vector<double> oursHotlist, pyHotlist, oursXbel, pyXbel;
    // Each codec read is followed by Python's read of the same file, so both meet similar machine
    // load and file caching.
    for (int run = 0; run < runs; run++) {
        oursHotlist.push_back(TimedRead(readHotlist, entries.size()));
        pyHotlist.push_back(Python(kPythonHotlist, hotlist));
        oursXbel.push_back(TimedRead(readXbel, entries.size()));
        pyXbel.push_back(Python(kPythonXbel, xbel));
    }
    // The sizes have to be taken here, before the folder is removed.
    const Measured measured {
        { fs::file_size(hotlist) / 1e6, Median(oursHotlist), Median(pyHotlist) },
        { fs::file_size(xbel) / 1e6, Median(oursXbel), Median(pyXbel) },
    };
    fs::remove_all(base);
    return measured;
}

}  // namespace

int main(int argc, char** argv)
{
    // Handles the arguments and the work folder; 100000 bookmarks in 1000 folders is the shape
    // used when none is given.
    const gfbench::StoreBenchSetup setup = gfbench::StartStoreBench(
        argc, argv, GLEANFOLD_BENCH_WORK, "file-stores", { 100000, 1000 });
    FILE* const report = gfbench::Report();
    std::fprintf(report, "%9s %7s | %-7s %6s %7s %7s %6s\n", "bookmarks", "folders", "store", "MB",
        "read", "python", "ratio");
    for (const Shape& shape : setup.shapes) {
        const Measured m = Measure(setup.work, shape, setup.runs);
        // Pairs each result with its label so that both stores go through one format, giving two
        // rows per shape. A ratio below 1 means the codec was quicker than Python.
        const std::pair<const char*, Result> rows[]
            = { { "hotlist", m.hotlist }, { "xbel", m.xbel } };
        for (const auto& [store, r] : rows)
            std::fprintf(report, "%9d %7d | %-7s %6.1f %7.3f %7.3f %6.2f\n", shape.bookmarks,
                shape.folders, store, r.megabytes, r.ours, r.python, r.ours / r.python);
        std::fflush(report);
    }
    gfbench::CloseReport();
    return 0;
}
