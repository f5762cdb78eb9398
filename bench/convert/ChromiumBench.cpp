// Reads and writes a generated Chromium Bookmarks file through the codec and
// times the read against Python's json module loading the same file and
// walking it into the same entries, interleaved run by run, reporting medians.
//
//   chromium_bench [--runs R] [--work DIR] [BOOKMARKS:FOLDERS ...]   (default 100000:10000)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <chromium/ChromiumJson.h>
#include <chromium/ChromiumProfile.h>

#include <BenchKit.h>

namespace {

namespace fs = std::filesystem;
using gfbench::Clock;
using gfbench::Fail;
using gfbench::Median;
using gfbench::Seconds;
using Shape = StoreShape;

// The baseline: the file read first, then the parse and the same walk timed,
// inside Python: every node in pre-order with its level, kind, title, URL and
// date added in seconds since 1970.
const char kPythonWalk[]
    = "import sys, time, json; text = open(sys.argv[1], encoding=\"utf-8\").read(); "
      "start = time.perf_counter(); data = json.loads(text); entries = []\n"
      "for key in (\"bookmark_bar\", \"other\", \"synced\"):\n"
      "    stack = [(data[\"roots\"][key], 0)]\n"
      "    while stack:\n"
      "        node, level = stack.pop(); folder = node[\"type\"] == \"folder\"\n"
      "        entries.append((folder, level, node.get(\"name\", \"\"), node.get(\"url\", \"\"), "
      "int(node.get(\"date_added\", \"0\")) // 1000000 - 11644473600))\n"
      "        if folder: stack.extend((child, level + 1) for child in "
      "reversed(node[\"children\"]))\n"
      "print(time.perf_counter() - start, len(entries))";

// The conversion benchmark's shape in the bookmark bar: ten subfolders below
// each folder, breadth first, the bookmarks dealt out over the folders in turn,
// each with the dates and the members Chromium writes.
std::vector<ChromiumEntry> Shaped(const Shape& shape)
{
    struct Folder {
        uint32_t level;
        std::vector<size_t> sub;
        std::vector<int32> bookmarks;
    };
    std::vector<Folder> folders { { 1, {}, {} } };
    for (size_t parent = 0; static_cast<int32>(folders.size()) < shape.folders; parent++) {
        for (int k = 0; k < 10 && static_cast<int32>(folders.size()) < shape.folders; k++) {
            folders[parent].sub.push_back(folders.size());
            folders.push_back({ folders[parent].level + 1, {}, {} });
        }
    }
    for (int32 i = 0; i < shape.bookmarks; i++)
        folders[static_cast<size_t>(i % shape.folders)].bookmarks.push_back(i);
    std::vector<ChromiumEntry> entries;
    entries.push_back({ true, 0, "Bookmarks bar", "", "1700000000", "", "" });
    // Pre-order by hand: a folder, its bookmarks, then its subfolders.
    std::vector<size_t> pending { 0 };
    while (!pending.empty()) {
        const Folder& folder = folders[pending.back()];
        const size_t index = pending.back();
        pending.pop_back();
        entries.push_back({ true, folder.level, "Folder " + std::to_string(index), "", "1700000000",
            "", "1700000001" });
        for (const int32 i : folder.bookmarks)
            entries.push_back(
                { false, folder.level + 1, "Bookmark " + std::to_string(i) + " about things & more",
                    "https://site" + std::to_string(i % 997) + ".example/path/page"
                        + std::to_string(i) + ".html?ref=bench&id=" + std::to_string(i),
                    std::to_string(1700000000 + i), std::to_string(1700000000 + 2 * i), "" });
        for (auto sub = folder.sub.rbegin(); sub != folder.sub.rend(); ++sub)
            pending.push_back(*sub);
    }
    return entries;
}

double Read(const std::string& file, size_t expected)
{
    const Clock::time_point start = Clock::now();
    ChromiumStore store;
    const ChromiumResult result = ReadChromiumFile(file, &store);
    const std::vector<ChromiumEntry> entries = FlattenChromiumStore(std::move(store));
    const double seconds = Seconds(start);
    if (!result.Ok())
        Fail(result.message);
    if (entries.size() != expected)
        Fail("the read gave " + std::to_string(entries.size()) + " entries, not "
            + std::to_string(expected));
    return seconds;
}

double Write(
    const ChromiumProfile& profile, const std::vector<ChromiumEntry>& entries, size_t expectedAdded)
{
    const Clock::time_point start = Clock::now();
    ChromiumMergeCounts counts;
    const ChromiumResult result = WriteChromiumProfile(profile, entries, &counts);
    const double seconds = Seconds(start);
    if (!result.Ok())
        Fail(result.message);
    if (counts.added != expectedAdded)
        Fail("the write added " + std::to_string(counts.added) + " nodes, not "
            + std::to_string(expectedAdded));
    return seconds;
}

struct Result {
    Shape shape;
    double megabytes;
    double read, python, pythonProcess, write, merge, copy;
};

Result Measure(const std::string& work, const Shape& shape, int runs)
{
    const std::string base = work + "/" + std::to_string(shape.bookmarks);
    fs::remove_all(base);
    fs::create_directories(base + "/source/Default");
    fs::create_directories(base + "/written/Default");
    const std::vector<ChromiumEntry> entries = Shaped(shape);
    const ChromiumProfile source { base + "/source", base + "/source/Default",
        base + "/source/Default/Bookmarks" };
    const ChromiumProfile written { base + "/written", base + "/written/Default",
        base + "/written/Default/Bookmarks" };
    // The new nodes: every entry but the bookmark bar, which is a root.
    const size_t added = entries.size() - 1;
    Write(source, entries, added);
    const size_t expected = entries.size() + 2;  // and the two other roots
    const std::string copied = base + "/copied";

    std::vector<double> read, python, pythonProcess, write, merge, copy;
    for (int run = 0; run < runs; run++) {
        read.push_back(Read(source.bookmarks, expected));
        std::string printed;
        const double process
            = gfbench::RunTool({ "python3", "-c", kPythonWalk, source.bookmarks }, &printed);
        python.push_back(std::atof(printed.c_str()));
        if (std::atol(printed.c_str() + printed.find(' ')) != static_cast<long>(expected))
            Fail("python walked another count of entries: " + printed);
        pythonProcess.push_back(process);

        fs::remove(written.bookmarks);
        fs::remove(written.bookmarks + ".bak");
        write.push_back(Write(written, entries, added));
        // Into the file that holds every entry already: read, merged, nothing added.
        merge.push_back(Write(written, entries, 0));
        fs::remove(copied);
        copy.push_back(gfbench::RunTool({ "cp", source.bookmarks, copied }));
    }
    Read(written.bookmarks, expected);
    const double megabytes = static_cast<double>(fs::file_size(source.bookmarks)) / 1e6;
    fs::remove_all(base);
    return { shape, megabytes, Median(read), Median(python), Median(pythonProcess), Median(write),
        Median(merge), Median(copy) };
}

}  // namespace

int main(int argc, char** argv)
{
    const gfbench::StoreBenchSetup setup
        = gfbench::StartStoreBench(argc, argv, GLEANFOLD_BENCH_WORK, "chromium", { 100000, 10000 });
    FILE* const report = gfbench::Report();
    std::fprintf(report, "python baseline: python3 -c '%s' FILE\n", kPythonWalk);
    std::fprintf(report, "%9s %7s %6s | %7s %7s %6s %8s | %7s %6s %7s %7s\n", "bookmarks",
        "folders", "MB", "read", "python", "ratio", "py+start", "write", "w/read", "merge", "cp");
    for (const Shape& shape : setup.shapes) {
        const Result r = Measure(setup.work, shape, setup.runs);
        std::fprintf(report, "%9d %7d %6.1f | %7.3f %7.3f %6.2f %8.3f | %7.3f %6.2f %7.3f %7.3f\n",
            r.shape.bookmarks, r.shape.folders, r.megabytes, r.read, r.python, r.read / r.python,
            r.pythonProcess, r.write, r.write / r.read, r.merge, r.copy);
        std::fflush(report);
    }
    gfbench::CloseReport();
    return 0;
}
