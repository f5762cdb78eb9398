// Reads and writes generated Netscape bookmark files through the real handler
// and times the read against Python's standard html.parser merely tokenizing
// the same file, interleaved run by run, reporting medians.
//
//   netscape_bench [--runs R] [--work DIR] [BOOKMARKS:FOLDERS ...]   (default 10000:1000)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <Alerts.h>
#include <BookmarkHandler.h>
#include <NetscapeHandler.h>
#include <Path.h>
#include <netscape/AtomicReplace.h>
#include <netscape/NetscapeWriter.h>

#include <BenchKit.h>

namespace {

namespace fs = std::filesystem;
using gfbench::Clock;
using gfbench::CountingAlerts;
using gfbench::Fail;
using gfbench::Median;
using gfbench::Seconds;
using Shape = StoreShape;

// The baseline: the file read first, then only the tokenizing timed, inside Python.
const char kPythonTokenize[] = "import sys, time; from html.parser import HTMLParser; "
                               "text = open(sys.argv[1], encoding=\"utf-8\").read(); "
                               "parser = type(\"Tokenizer\", (HTMLParser,), {})(); "
                               "start = time.perf_counter(); parser.feed(text); parser.close(); "
                               "print(time.perf_counter() - start)";

// The folder stores' benchmark shape as one file: ten subfolders below each
// folder, breadth first, the bookmarks dealt out over the folders in turn;
// dates on every entry and a description on every tenth bookmark, as browsers
// write them.
std::string BookmarkFile(const Shape& shape)
{
    // The root itself is no record: its one child, the toolbar folder, is the first of the shape's
    // folders, so an import of the file should give bookmarks + folders records.
    NetscapeNode root;
    NetscapeEntry top;
    top.kind = NetscapeEntry::kFolder;
    top.title = "Bookmarks Toolbar";
    top.SetAttribute("ADD_DATE", "1700000000");
    top.SetAttribute("LAST_MODIFIED", "1700000001");
    top.SetAttribute("PERSONAL_TOOLBAR_FOLDER", "true");
    root.children.push_back({ top, {} });
    // This list holds addresses of nodes that live inside their parents' child lists. It stays
    // valid only while no list holding a folder reallocates, and nothing is added to the root
    // after this point.
    std::vector<NetscapeNode*> folders { &root.children.back() };
    // Breadth first: a folder's ten subfolders go in before any of theirs.
    for (size_t parent = 0; static_cast<int32>(folders.size()) < shape.folders; parent++) {
        // The count is tested here too, so the last parent may get fewer than ten. With 1000
        // folders, 999 lie below the toolbar: parents 0 to 98 take ten each and parent 99 takes
        // nine.
        for (int k = 0; k < 10 && static_cast<int32>(folders.size()) < shape.folders; k++) {
            NetscapeEntry folder = top;
            // Drops the attribute set last on the toolbar entry, PERSONAL_TOOLBAR_FOLDER, so that
            // one must stay last above. The two dates are kept.
            folder.attributes.pop_back();
            folder.title = "Folder " + std::to_string(folders.size());
            // Room for ten subfolders and the folder's share of bookmarks, rounded up: 10000:1000
            // gives 10 + 10 + 1 = 21. Without it a later push could move the subfolders and leave
            // the pointers in the list dangling.
            folders[parent]->children.reserve(10 + shape.bookmarks / shape.folders + 1);
            folders[parent]->children.push_back({ folder, {} });
            folders.push_back(&folders[parent]->children.back());
        }
    }
    for (int32 i = 0; i < shape.bookmarks; i++) {
        NetscapeEntry bookmark;
        bookmark.title = "Bookmark " + std::to_string(i) + " about things & more";
        // The host repeats every 997 bookmarks, but the page number and id keep every address
        // distinct. Title and address both hold an ampersand, which is special in HTML.
        bookmark.url = "https://site" + std::to_string(i % 997) + ".example/path/page"
            + std::to_string(i) + ".html?ref=bench&id=" + std::to_string(i);
        bookmark.SetAttribute("ADD_DATE", std::to_string(1700000000 + i));
        bookmark.SetAttribute("LAST_MODIFIED", std::to_string(1700000000 + 2 * i));
        if (i % 10 == 0)
            bookmark.description = "Why bookmark " + std::to_string(i) + " was kept";
        // With 1000 folders, bookmarks 0, 1000, 2000 and so on land in the toolbar folder, after
        // its subfolders.
        folders[static_cast<size_t>(i % shape.folders)]->children.push_back({ bookmark, {} });
    }
    return WriteNetscapeFile(root);
}

// Leaves the new record list in BookHandler, where a following ExportFile finds it; the next
// import frees it.
double ImportFile(const std::string& file, int32 expected)
{
    // Freed before the clock starts, so the cost of dropping the previous run's records is not
    // counted as reading.
    delete BookHandler;
    BookHandler = nullptr;
    const Clock::time_point start = Clock::now();
    BookHandler = new BookmarkHandler();
    NetscapeHandler handler;
    BPath path(file.c_str());
    handler.Import(&path);
    // Trace lines still buffered are written out within the timed span, so their cost falls on the
    // import that made them.
    std::fflush(stdout);
    const double seconds = Seconds(start);
    if (BookHandler->bookmarks.CountItems() != expected)
        Fail("the import gave " + std::to_string(BookHandler->bookmarks.CountItems())
            + " records, not " + std::to_string(expected));
    return seconds;
}

// Exports the records of the last import into the file, new or not.
double ExportFile(const std::string& file)
{
    // Needs an ImportFile before it, as the records come from there. The handler's construction is
    // timed along with the export.
    const Clock::time_point start = Clock::now();
    NetscapeHandler handler;
    BPath path(file.c_str());
    handler.Export(&path);
    return Seconds(start);
}

// Times are medians in seconds and megabytes are millions of bytes. The python field is the
// tokenizing time the script prints, while pythonProcess is the whole run, with interpreter start
// and file reading.
struct Result {
    Shape shape;
    double megabytes;
    double read, python, pythonProcess, write, merge, copy;
};

// Each run imports the source first, and both exports then write those records. Interleaving the
// tools spreads a change in the machine's load over all columns instead of one.
Result Measure(const std::string& work, const Shape& shape, int runs, CountingAlerts* alerts)
{
    const std::string base = work + "/" + std::to_string(shape.bookmarks);
    fs::remove_all(base);
    fs::create_directories(base);
    const std::string source = base + "/bookmarks.html";
    const std::string text = BookmarkFile(shape);
    if (ReplaceFileAtomically(source, text) != B_OK)
        Fail("cannot write " + source);
    const std::string written = base + "/written.html";
    const std::string merged = base + "/merged.html";
    const std::string copied = base + "/copied.html";
    const int32 expected = shape.bookmarks + shape.folders;

    std::vector<double> read, python, pythonProcess, write, merge, copy;
    for (int run = 0; run < runs; run++) {
        read.push_back(ImportFile(source, expected));
        std::string printed;
        const double process
            = gfbench::RunTool({ "python3", "-c", kPythonTokenize, source }, &printed);
        python.push_back(std::atof(printed.c_str()));
        pythonProcess.push_back(process);

        // Removed outside the timed call, so every run's write starts without an existing file.
        fs::remove(written);
        write.push_back(ExportFile(written));
        // Into a file that holds every record already: read, merged, nothing added.
        fs::copy_file(source, merged, fs::copy_options::overwrite_existing);
        merge.push_back(ExportFile(merged));
        fs::remove(copied);
        copy.push_back(gfbench::RunTool({ "cp", source, copied }));
    }
    if (alerts->count != 0)
        Fail(std::to_string(alerts->count) + " alerts, the first: " + alerts->first);
    // Reads back what the last run exported, for the record count check alone; the times are
    // dropped. The same count from the merged file shows that no record was doubled.
    ImportFile(written, expected);
    ImportFile(merged, expected);
    fs::remove_all(base);
    return { shape, text.size() / 1e6, Median(read), Median(python), Median(pythonProcess),
        Median(write), Median(merge), Median(copy) };
}

}  // namespace

int main(int argc, char** argv)
{
    gfbench::Arguments arguments;
    arguments.work = GLEANFOLD_BENCH_WORK;
    gfbench::ParseArguments(argc, argv, false, &arguments);
    const int runs = arguments.runs;
    std::string work = arguments.work;
    std::vector<Shape> shapes = arguments.shapes;
    // Only two values are given, since BookmarkFile always branches by ten and never reads the
    // shape's branching.
    if (shapes.empty())
        shapes.push_back({ 10000, 1000 });
    // The folder has to exist first, because canonical throws on a path that does not.
    fs::create_directories(work);
    work = fs::canonical(work).string() + "/netscape";

    // The handler's trace lines go to a file, as they would to a terminal nobody reads.
    fs::create_directories(work);
    gfbench::ReportBesideLog(work + "/stdout.log");
    FILE* const report = gfbench::Report();
    CountingAlerts alerts;
    set_alert_sink(&alerts);

    std::fprintf(report, "median of %d runs each, seconds; work folder %s\n", runs, work.c_str());
    std::fprintf(report, "python baseline: python3 -c '%s' FILE\n", kPythonTokenize);
    std::fprintf(report, "%9s %7s %6s | %7s %7s %6s %8s | %7s %7s %7s\n", "bookmarks", "folders",
        "MB", "read", "python", "ratio", "py+start", "write", "merge", "cp");
    std::vector<Result> results;
    for (const Shape& shape : shapes) {
        const Result r = Measure(work, shape, runs, &alerts);
        // A ratio below 1 means the import took less time than Python's tokenizing: 0.05 s against
        // 0.10 s prints 0.50.
        results.push_back(r);
        std::fprintf(report, "%9d %7d %6.1f | %7.3f %7.3f %6.2f %8.3f | %7.3f %7.3f %7.3f\n",
            r.shape.bookmarks, r.shape.folders, r.megabytes, r.read, r.python, r.read / r.python,
            r.pythonProcess, r.write, r.merge, r.copy);
        std::fflush(report);
    }
    // Compares each later shape with the first one given, so a single shape prints nothing here.
    // For 100000 bookmarks against 10000, a time linear in the bookmarks would show about 10x.
    for (size_t i = 1; i < results.size(); i++) {
        const Result& first = results[0];
        const Result& r = results[i];
        std::fprintf(report,
            "%d bookmarks against %d: read %.2fx, write %.2fx, merge %.2fx, python %.2fx\n",
            r.shape.bookmarks, first.shape.bookmarks, r.read / first.read, r.write / first.write,
            r.merge / first.merge, r.python / first.python);
    }
    delete BookHandler;
    BookHandler = nullptr;
    // The sink points at a local of this function, so it is taken back before that object goes
    // away.
    set_alert_sink(nullptr);
    gfbench::CloseReport();
    return 0;
}
