// Writes and reads Firefox places.sqlite stores of N bookmarks through the
// codec, and times the read against Python's sqlite3 module doing the same
// walk of the same file, interleaved run by run, reporting medians.
//
//   firefox_bench [--runs R] [--work DIR] [BOOKMARKS:FOLDERS ...]   (default 100000:1000)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <vector>

#include <firefox/FirefoxPlaces.h>

#include <BenchKit.h>

namespace {

namespace fs = std::filesystem;
using gfbench::Clock;
using gfbench::Fail;
using gfbench::Median;
using gfbench::Seconds;
using Shape = StoreShape;

// The same walk in Python: the bookmarks joined with their places in
// Firefox's order, the children of every folder, the tags and the keywords,
// then every node reached from the root in pre-order. Timed inside Python,
// from the connection on.
const char kPythonWalk[] = R"(import sqlite3, sys, time
start = time.perf_counter()
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
nodes = {}
children = {}
for row in db.execute("SELECT b.id, b.parent, b.type, b.title, b.dateAdded, b.lastModified, b.guid, b.fk, "
                      "p.url, p.last_visit_date FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk "
                      "ORDER BY b.parent, b.position, b.id"):
    nodes[row[0]] = row
    children.setdefault(row[1], []).append(row[0])
tags = {}
for place, title in db.execute("SELECT b.fk, t.title FROM moz_bookmarks t JOIN moz_bookmarks b ON b.parent = t.id "
                               "WHERE t.parent = (SELECT id FROM moz_bookmarks WHERE guid = 'tags________') "
                               "AND b.fk IS NOT NULL"):
    tags.setdefault(place, []).append(title)
keywords = dict(db.execute("SELECT place_id, keyword FROM moz_keywords"))
walked = 0
stack = list(reversed(children.get(1, [])))
while stack:
    node = stack.pop()
    walked += 1
    stack.extend(reversed(children.get(node, [])))
db.close()
print(len(nodes), walked, time.perf_counter() - start)
)";

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An empty store as Firefox ESR 153 makes it, in WAL mode.
void MakeEmptyPlaces(const std::string& path)
{
    sqlite3* database = nullptr;
    const std::string schema = "PRAGMA journal_mode = WAL;" + ReadWhole(GLEANFOLD_PLACES_SCHEMA);
    if (sqlite3_open(path.c_str(), &database) != SQLITE_OK
        || sqlite3_exec(database, schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail("cannot make " + path + ": " + sqlite3_errmsg(database));
    sqlite3_close(database);
}

// The conversion benchmarks' shape: ten subfolders below each folder, breadth
// first, the bookmarks dealt out over the folders in turn, all in pre-order
// inside the toolbar; a keyword on every fiftieth bookmark.
std::vector<FirefoxEntry> Entries(const Shape& shape)
{
    std::vector<std::vector<int32>> subfolders(static_cast<size_t>(shape.folders));
    for (int32 folder = 1; folder < shape.folders; folder++)
        subfolders[static_cast<size_t>((folder - 1) / 10)].push_back(folder);
    std::vector<std::vector<int32>> bookmarks(static_cast<size_t>(shape.folders));
    for (int32 i = 0; i < shape.bookmarks; i++)
        bookmarks[static_cast<size_t>(i % shape.folders)].push_back(i);

    std::vector<FirefoxEntry> entries;
    FirefoxEntry top;
    top.isDir = true;
    top.title = "Bookmarks Toolbar";
    entries.push_back(top);
    std::vector<std::pair<int32, uint32>> pending { { 0, 1 } };
    while (!pending.empty()) {
        const auto [folder, level] = pending.back();
        pending.pop_back();
        FirefoxEntry entry;
        entry.isDir = true;
        entry.level = level;
        entry.title = "Folder " + std::to_string(folder);
        entry.addDate = "1700000000";
        entries.push_back(entry);
        for (const int32 i : bookmarks[static_cast<size_t>(folder)]) {
            FirefoxEntry mark;
            mark.level = level + 1;
            mark.title = "Bookmark " + std::to_string(i) + " about things & more";
            mark.url = "https://site" + std::to_string(i % 997) + ".example/path/page"
                + std::to_string(i) + ".html?ref=bench&id=" + std::to_string(i);
            mark.addDate = std::to_string(1700000000 + i);
            mark.lastModified = std::to_string(1700000000 + 2 * i);
            if (i % 50 == 0)
                mark.keyword = "k" + std::to_string(i);
            entries.push_back(std::move(mark));
        }
        const auto& below = subfolders[static_cast<size_t>(folder)];
        for (auto child = below.rbegin(); child != below.rend(); ++child)
            pending.emplace_back(*child, level + 1);
    }
    return entries;
}

// The floor under a write: the same number of places and bookmarks put in by
// SQLite alone, one INSERT … SELECT each over generated rows, into the same
// schema with its indexes, in one transaction with the same cache, then
// committed and checkpointed. No lookups, no merge, no derived fields.
double BareSqlWrite(const std::string& path, const Shape& shape)
{
    const std::string n = std::to_string(shape.bookmarks), folders = std::to_string(shape.folders);
    const std::string sql
        = "PRAGMA cache_size = -262144; BEGIN;"
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
        + n
        + ") INSERT INTO moz_places (id, url, rev_host, hidden, typed, frecency, guid, "
          "foreign_count, url_hash, "
          "origin_id, recalc_frecency, recalc_alt_frecency) SELECT i, 'https://site' || (i % 997) "
          "|| "
          "'.example/path/page' || i || '.html?ref=bench&id=' || i, 'elpmaxe.' || (i % 997) || "
          "'etis.', 0, 0, 1, "
          "substr(hex(randomblob(9)), 1, 12), 1, abs(random()) % 281474976710656, 1, 1, 1 FROM n;"
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
        + n
        + ") INSERT INTO moz_bookmarks (type, fk, parent, position, title, dateAdded, "
          "lastModified, guid, "
          "syncStatus, syncChangeCounter) SELECT 1, i, 7 + i % "
        + folders + ", i / " + folders
        + ", 'Bookmark ' || i || ' about things & more', 1700000000000000 + i, 1700000000000000 + "
          "i, "
          "substr(hex(randomblob(9)), 1, 12), 1, 1 FROM n;"
          "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);";
    sqlite3* database = nullptr;
    if (sqlite3_open(path.c_str(), &database) != SQLITE_OK)
        Fail("cannot open " + path);
    const Clock::time_point start = Clock::now();
    if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(std::string("the bare write failed: ") + sqlite3_errmsg(database));
    const double seconds = Seconds(start);
    sqlite3_close(database);
    return seconds;
}

struct Result {
    Shape shape;
    double megabytes;
    double write, read, python, pythonProcess, bare;
};

Result Measure(const std::string& work, const Shape& shape, int runs)
{
    const std::string base = work + "/" + std::to_string(shape.bookmarks);
    fs::remove_all(base);
    fs::create_directories(base);
    const std::string empty = base + "/empty.sqlite";
    MakeEmptyPlaces(empty);
    const std::vector<FirefoxEntry> entries = Entries(shape);
    // Rows: Firefox's six roots (root, menu, toolbar, tags, unfiled, mobile), the folders, the bookmarks.
    const size_t expected = 6 + static_cast<size_t>(shape.folders + shape.bookmarks);
    const std::string places = base + "/places.sqlite";

    std::vector<double> write, read, python, pythonProcess, bare;
    for (int run = 0; run < runs; run++) {
        for (const char* suffix : { "", "-wal", "-shm", ".gleanfold-backup" })
            fs::remove(places + suffix);
        fs::copy_file(empty, places);
        FirefoxMergeCounts counts;
        Clock::time_point start = Clock::now();
        const FirefoxStatus written = MergeIntoFirefoxPlaces(places, entries, &counts);
        write.push_back(Seconds(start));
        if (!written.Ok() || counts.bookmarksAdded != static_cast<size_t>(shape.bookmarks))
            Fail("the write failed: " + written.message);

        FirefoxTree tree;
        start = Clock::now();
        const FirefoxStatus status = ReadFirefoxPlaces(places, &tree);
        read.push_back(Seconds(start));
        // The tree's list holds every row and its own root before them.
        if (!status.Ok() || tree.nodes.size() != expected + 1)
            Fail(
                "the read gave " + std::to_string(tree.nodes.size()) + " nodes: " + status.message);

        std::string printed;
        pythonProcess.push_back(
            gfbench::RunTool({ "python3", "-c", kPythonWalk, places }, &printed));
        long rows = 0, walked = 0;
        double seconds = 0;
        if (std::sscanf(printed.c_str(), "%ld %ld %lf", &rows, &walked, &seconds) != 3
            || static_cast<size_t>(rows) != expected)
            Fail("python walked: " + printed);
        python.push_back(seconds);

        const std::string floor = base + "/floor.sqlite";
        for (const char* suffix : { "", "-wal", "-shm" })
            fs::remove(floor + suffix);
        fs::copy_file(empty, floor);
        bare.push_back(BareSqlWrite(floor, shape));
    }
    const double megabytes = static_cast<double>(fs::file_size(places)) / 1e6;
    fs::remove_all(base);
    return { shape, megabytes, Median(write), Median(read), Median(python), Median(pythonProcess),
        Median(bare) };
}

}  // namespace

int main(int argc, char** argv)
{
    const gfbench::StoreBenchSetup setup
        = gfbench::StartStoreBench(argc, argv, GLEANFOLD_BENCH_WORK, "firefox", { 100000, 1000 });
    FILE* const report = gfbench::Report();
    std::fprintf(
        report, "python baseline: python3 -c \"$WALK\" places.sqlite, timed inside Python\n");
    std::fprintf(report, "%9s %7s %6s | %7s %7s %6s %8s | %7s %10s %8s %10s\n", "bookmarks",
        "folders", "MB", "read", "python", "ratio", "py+start", "write", "write/read", "bare SQL",
        "write/bare");
    for (const Shape& shape : setup.shapes) {
        const Result r = Measure(setup.work, shape, setup.runs);
        std::fprintf(report,
            "%9d %7d %6.1f | %7.3f %7.3f %6.2f %8.3f | %7.3f %10.2f %8.3f %10.2f\n",
            r.shape.bookmarks, r.shape.folders, r.megabytes, r.read, r.python, r.read / r.python,
            r.pythonProcess, r.write, r.write / r.read, r.bare, r.write / r.bare);
        std::fflush(report);
    }
    gfbench::CloseReport();
    return 0;
}
