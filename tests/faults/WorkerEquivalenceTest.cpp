// The walks with worker threads against the walks without, on the same trees:
// the same records in the same order, the same trace lines, the same alerts
// in the same order and the same written trees, byte for byte.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <Directory.h>
#include <ExplorerHandler.h>
#include <ExportProgress.h>
#include <FolderWalks.h>
#include <ImportExportHandler.h>
#include <NetPositiveHandler.h>
#include <Path.h>

#include <ThreadCount.h>

#include "FaultKit.h"

using namespace gftest;
namespace fs = std::filesystem;

namespace {

// Entries whose name starts with "bad" fail as a folder that may not be
// written makes them fail: a folder is not made, a bookmark not written, and
// the export goes on.
template <class Handler>
class Faulty : public Handler {
public:
    ExportOutcome MakeFolder(BDirectory* parent, status_t parentFailure, BPath* path,
        const Bookmark& record, std::unique_ptr<BDirectory>* made) override
    {
        if (std::strncmp(path->Leaf(), "bad", 3) == 0)
            return Handler::MakeFolder(nullptr, B_PERMISSION_DENIED, path, record, made);
        return Handler::MakeFolder(parent, parentFailure, path, record, made);
    }

    ExportOutcome WriteBookmark(BDirectory* folder, status_t folderFailure, const BPath& path,
        const Bookmark& bookmark, ExportFolderNames* names,
        PreparedBookmark* prepared) const override
    {
        if (std::strncmp(path.Leaf(), "bad", 3) == 0)
            return Handler::WriteBookmark(
                nullptr, B_PERMISSION_DENIED, path, bookmark, names, prepared);
        return Handler::WriteBookmark(folder, folderFailure, path, bookmark, names, prepared);
    }
};

// Bookmarks whose name starts with "full" fail as a full disk makes them
// fail, which ends the export.
template <class Handler>
class FillsUp : public Handler {
public:
    ExportOutcome WriteBookmark(BDirectory* folder, status_t folderFailure, const BPath& path,
        const Bookmark& bookmark, ExportFolderNames* names,
        PreparedBookmark* prepared) const override
    {
        if (std::strncmp(path.Leaf(), "full", 4) == 0)
            return Handler::WriteBookmark(nullptr, B_DEVICE_FULL, path, bookmark, names, prepared);
        return Handler::WriteBookmark(folder, folderFailure, path, bookmark, names, prepared);
    }
};

// Every value the export's progress bar was set to, in order.
class RecordingProgress : public ExportProgress {
public:
    bool Lock() override { return true; }
    void Unlock() override { }
    void SetProgress(float value) override { values.push_back(value); }

    std::vector<float> values;
};

// Everything a conversion shows and leaves, in the order it showed it.
struct Seen {
    Lines records;
    std::string importOut;
    Lines importAlerts;
    bool imported = false;
    std::string exportOut[2];
    Lines exportAlerts[2];
    std::vector<float> progress[2];
    Lines written[2];

    bool operator==(const Seen&) const = default;
};

Lines ordered_records()
{
    Lines lines;
    for (int32 i = 0; i < BookHandler->CountRecords(); i++) {
        const auto* record = BookHandler->RecordAt(i);
        lines.push_back(std::to_string(record->level) + " " + record->title
            + (record->isDir ? "/" : " [" + std::string(record->url) + "]"));
    }
    return lines;
}

Lines ordered_alerts(const std::vector<ToldAlert>& alerts)
{
    Lines lines;
    for (const ToldAlert& alert : alerts)
        lines.push_back(alert.Line());
    return lines;
}

// Every entry below d with its kind, content and user attributes, by path.
Lines written_tree(const std::string& d)
{
    Lines lines;
    for (const auto& item : fs::recursive_directory_iterator(d)) {
        std::string line = item.path().string().substr(d.size() + 1);
        if (item.is_symlink())
            line += " -> " + fs::read_symlink(item.path()).string();
        else if (item.is_directory())
            line += "/";
        else
            line += " [" + read_file(item.path().string()) + "]";
        if (!item.is_symlink()) {
            for (const std::string& name : list_xattrs(item.path().string()))
                line += " " + name + "=" + get_xattr(item.path().string(), name).value_or("?");
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

struct Shape {
    std::string name;
    Store from;
    // Makes the source tree in the folder.
    std::function<void(const std::string& source)> make;
    // Prepares a destination in the given store before the export.
    std::function<void(Store to, const std::string& destination)> plant;
    // Titles whose records are unselected after the import.
    std::vector<std::string> unselected;
};

class WorkerEquivalence : public FaultTest {
protected:
    void TearDown() override
    {
        set_walk_threads(-1);
        FaultTest::TearDown();
    }

    void AddBookmark(
        Store store, const std::string& path, const std::string& url, const std::string& title = "")
    {
        if (store == Store::NetPositive)
            WriteNetPositiveBookmark(path, url, title.empty() ? BPath(path.c_str()).Leaf() : title);
        else
            WriteFavorite(path + ".url", url);
    }

    // Imports the shape's source and exports its records into both stores,
    // on `threads` workers (0: none), with the failing handlers when `faulty`.
    Seen Convert(const Shape& shape, int32 threads, bool faulty)
    {
        // Made afresh at the same place each time: the texts shown hold the paths.
        const std::string run = At(shape.name);
        fs::remove_all(run);
        const std::string source = run + "/source";
        make_dir(run);
        make_dir(source);
        shape.make(source);
        set_walk_threads(threads);
        ClearRecords();
        fAlerts.seen.clear();

        Seen seen;
        {
            CapturedStdout out;
            seen.imported = import_store(shape.from, source);
            seen.importOut = out.Take();
        }
        seen.records = ordered_records();
        seen.importAlerts = ordered_alerts(fAlerts.seen);
        for (int32 i = 0; i < BookHandler->CountRecords(); i++) {
            auto* record = BookHandler->RecordAt(i);
            if (std::count(shape.unselected.begin(), shape.unselected.end(), record->title))
                record->SetSelected(false);
        }
        for (Store to : { Store::NetPositive, Store::Explorer }) {
            const size_t k = to == Store::NetPositive ? 0 : 1;
            const std::string d = run + "/to-" + store_name(to);
            make_dir(d);
            if (shape.plant)
                shape.plant(to, d);
            fAlerts.seen.clear();
            BPath path(d.c_str());
            RecordingProgress progress;
            set_export_progress(&progress);
            CapturedStdout out;
            if (to == Store::NetPositive) {
                Faulty<NetPositiveHandler> faultyHandler;
                NetPositiveHandler handler;
                (faulty ? static_cast<ImportExportHandler&>(faultyHandler) : handler).Export(&path);
            } else {
                Faulty<ExplorerHandler> faultyHandler;
                ExplorerHandler handler;
                (faulty ? static_cast<ImportExportHandler&>(faultyHandler) : handler).Export(&path);
            }
            set_export_progress(nullptr);
            seen.progress[k] = std::move(progress.values);
            seen.exportOut[k] = out.Take();
            seen.exportAlerts[k] = ordered_alerts(fAlerts.seen);
            seen.written[k] = written_tree(d);
        }
        return seen;
    }

    // The shape converted without workers and with a few, and what both saw.
    void ExpectSame(const Shape& shape, bool faulty)
    {
        SCOPED_TRACE(shape.name + (faulty ? ", faults injected" : ""));
        const Seen alone = Convert(shape, 0, faulty);
        ASSERT_FALSE(alone.records.empty());
        for (int32 threads : { 3, 8 }) {
            SCOPED_TRACE(std::to_string(threads) + " workers");
            const Seen pooled = Convert(shape, threads, faulty);
            EXPECT_EQ(pooled.records, alone.records);
            EXPECT_EQ(pooled.imported, alone.imported);
            EXPECT_EQ(pooled.importOut, alone.importOut);
            EXPECT_EQ(pooled.importAlerts, alone.importAlerts);
            for (size_t k : { 0u, 1u }) {
                SCOPED_TRACE(k == 0 ? "into NetPositive" : "into Explorer");
                EXPECT_EQ(pooled.exportOut[k], alone.exportOut[k]);
                EXPECT_EQ(pooled.exportAlerts[k], alone.exportAlerts[k]);
                EXPECT_EQ(pooled.progress[k], alone.progress[k]);
                EXPECT_EQ(pooled.written[k], alone.written[k]);
            }
        }
    }

    std::vector<Shape> Shapes()
    {
        std::vector<Shape> shapes;
        for (Store from : { Store::NetPositive, Store::Explorer }) {
            const std::string tag = store_name(from);
            shapes.push_back({ "flat-" + tag, from,
                [this, from](const std::string& s) {
                    for (int f = 0; f < 24; f++) {
                        const std::string folder = s + "/f" + std::to_string(f);
                        make_dir(folder);
                        for (int b = 0; b < 6; b++)
                            AddBookmark(from, folder + "/b" + std::to_string(b),
                                "http://" + std::to_string(f) + "." + std::to_string(b) + "/");
                    }
                    AddBookmark(from, s + "/top", "http://top/");
                },
                nullptr, {} });
            shapes.push_back({ "deep-" + tag, from,
                [this, from](const std::string& s) {
                    std::string folder = s;
                    for (int level = 0; level < 30; level++) {
                        folder += "/d" + std::to_string(level);
                        make_dir(folder);
                        AddBookmark(from, folder + "/a", "http://a" + std::to_string(level) + "/");
                        AddBookmark(from, folder + "/z", "http://z" + std::to_string(level) + "/");
                    }
                },
                nullptr, {} });
            // Folders and bookmarks side by side at every level, some unselected.
            shapes.push_back({ "interleaved-" + tag, from,
                [this, from](const std::string& s) {
                    for (const char* folder :
                        { "/m", "/m/p", "/m/p/q", "/m/r", "/m/r/empty", "/s" })
                        make_dir(s + folder);
                    for (const char* bookmark : { "/a", "/m/b", "/m/o", "/m/z", "/m/p/c", "/m/p/x",
                             "/m/p/q/d", "/m/r/e", "/n", "/s/f", "/t" })
                        AddBookmark(
                            from, s + bookmark, std::string("http://") + (bookmark + 1) + "/");
                },
                nullptr, { "p", "e", "n" } });
            // One folder of more entries than the workers read in one piece
            // and more subfolders than are read ahead at once; the Favorites
            // one ends part way, at an empty file, with its later pieces and
            // subfolders already handed out.
            shapes.push_back({ "wide-" + tag, from,
                [this, from](const std::string& s) {
                    make_dir(s + "/w");
                    for (int i = 0; i < 260; i++) {
                        char name[8];
                        std::snprintf(name, sizeof(name), "e%03d", i);
                        const std::string entry = s + "/w/" + name;
                        if (from == Store::Explorer && i == 170) {
                            write_file(entry + ".url", "");
                        } else if (i % 3 == 0) {
                            make_dir(entry);
                            AddBookmark(
                                from, entry + "/in", "http://in." + std::to_string(i) + "/");
                        } else {
                            AddBookmark(from, entry, "http://" + std::to_string(i) + "/");
                        }
                    }
                    AddBookmark(from, s + "/z", "http://z/");
                },
                nullptr, {} });
            // A chain more levels deep than the pieces read ahead at once, so
            // that the workers read far below the walk. In the Favorites one,
            // empty Favorites at a few levels end those folders' walks part
            // way (before or after their subfolder, as the listing has it),
            // dropping the levels already read below.
            shapes.push_back({ "long-chain-" + tag, from,
                [this, from](const std::string& s) {
                    std::string folder = s;
                    for (int level = 0; level < 160; level++) {
                        folder += "/c" + std::to_string(level);
                        make_dir(folder);
                        AddBookmark(from, folder + "/a", "http://a" + std::to_string(level) + "/");
                        if (from == Store::Explorer && level >= 30 && level % 12 == 6)
                            write_file(folder + "/empty.url", "");
                        AddBookmark(from, folder + "/z", "http://z" + std::to_string(level) + "/");
                    }
                },
                nullptr, {} });
        }
        // A chain of folders, each made beside the bookmarks of the one before
        // while they may still be in writing, a few of them with equal titles.
        shapes.push_back({ "chain", Store::NetPositive,
            [this](const std::string& s) {
                std::string folder = s;
                for (int level = 0; level < 40; level++) {
                    folder += "/level " + std::to_string(level);
                    make_dir(folder);
                    for (int b = 0; b < 8; b++) {
                        WriteNetPositiveBookmark(folder + "/b" + std::to_string(b),
                            "http://" + std::to_string(level) + "." + std::to_string(b) + "/",
                            b < 3 ? "Same" : "Bookmark " + std::to_string(b));
                    }
                    WriteNetPositiveBookmark(folder + "/z", "http://z/", "After");
                }
            },
            nullptr, {} });
        // Folders whose names begin the titles of the bookmarks gathered beside
        // them, or the other way round, in case or not: in the NetPositive
        // store "News" and "News 1" take each other's names. Many bookmarks
        // ahead of each folder keep them in writing while it is made.
        shapes.push_back({ "prefixes", Store::NetPositive,
            [this](const std::string& s) {
                const struct {
                    std::vector<std::string> titles;  // of the bookmarks beside the folder
                    std::string folder;
                } levels[] = {
                    { { "News", "News 1", "News (2)", "Newsletter" }, "News" },
                    { { "News", "News" }, "News 1" },
                    { { "Newsletter" }, "News" },
                    { { "NEWS", "nEWS 1" }, "news" },
                    { { "Sports", "Weather" }, "News" },
                    { { "News (2)", "News" }, "News (2)" },
                };
                std::string folder = s + "/top";
                make_dir(folder);
                for (size_t level = 0; level < std::size(levels); level++) {
                    for (int round = 0; round < 6; round++) {
                        for (size_t b = 0; b < levels[level].titles.size(); b++) {
                            // Listed before the folder: 'A' comes before 'N' and 'n'.
                            const std::string name
                                = "A" + std::to_string(round) + "-" + std::to_string(b);
                            WriteNetPositiveBookmark(folder + "/" + name,
                                "http://" + std::to_string(level) + "/" + name,
                                levels[level].titles[b]);
                        }
                    }
                    folder += "/" + levels[level].folder;
                    make_dir(folder);
                }
                WriteNetPositiveBookmark(folder + "/last", "http://last/", "News");
            },
            nullptr, {} });
        // Clashes inside one folder: equal titles with equal and other URLs, a
        // bookmark before a folder of its name, the same bookmark in two
        // folders, and titles that the Explorer store writes alike.
        shapes.push_back({ "clashes", Store::NetPositive,
            [this](const std::string& s) {
                make_dir(s + "/one");
                make_dir(s + "/two");
                for (int i = 0; i < 5; i++)
                    WriteNetPositiveBookmark(s + "/one/t" + std::to_string(i),
                        i % 2 == 0 ? "http://same/" : "http://other" + std::to_string(i) + "/",
                        "T");
                WriteNetPositiveBookmark(s + "/two/t", "http://same/", "T");
                WriteNetPositiveBookmark(s + "/two/a", "http://x/", "X");
                make_dir(s + "/two/b");
                WriteNetPositiveBookmark(s + "/two/b/in", "http://in/", "in");
                make_dir(s + "/two/X");
                WriteNetPositiveBookmark(s + "/two/X/inside", "http://inside/", "inside");
                WriteNetPositiveBookmark(s + "/two/c", "http://x1/", "X 1");
                make_dir(s + "/w*");
                WriteNetPositiveBookmark(s + "/w*/k", "http://star/", "k");
                make_dir(s + "/w+");
                WriteNetPositiveBookmark(s + "/w+/k", "http://plus/", "k");
            },
            // What an earlier export and the user left in the destination.
            [this](Store to, const std::string& d) {
                make_dir(d + "/one");
                if (to == Store::NetPositive) {
                    WriteNetPositiveBookmark(d + "/one/T", "http://same/", "T");
                    write_file(d + "/two", "a file where a folder goes");
                } else {
                    WriteFavorite(d + "/one/T.url", "http://other1/");
                    make_link("/nonexistent", d + "/two");
                }
            },
            {} });
        // Folders three deep whose names nothing before them meets, so the
        // workers may make them before their turn, below folders made so
        // too; the destination takes some of their names already: a file
        // and a link send a folder (and with it everything below) to the
        // next name, a folder there is used again, at each level.
        shapes.push_back({ "folders-below-folders", Store::NetPositive,
            [this](const std::string& s) {
                for (const char* top : { "/g", "/h", "/k" }) {
                    for (const char* middle : { "", "/m", "/n" }) {
                        for (const char* low : { "", "/p", "/q" }) {
                            const std::string folder = s + top + middle + (*middle ? low : "");
                            make_dir(folder);
                            WriteNetPositiveBookmark(
                                folder + "/b", "http:/" + folder.substr(s.size()) + "/", "b");
                        }
                    }
                }
            },
            [this](Store to, const std::string& d) {
                make_dir(d + "/h/m");
                write_file(d + "/g", "a file where a folder goes");
                write_file(d + "/h/m/q", "a file where a folder goes");
                make_link("/nonexistent", d + "/k");
                make_dir(d + "/h/n/p");
                // The same bookmark below the folder "g" is sent from: its
                // path is told (as Explorer skips it) with the name taken.
                const std::string moved = d + (to == Store::NetPositive ? "/g 1/m" : "/g (2)/m");
                make_dir(moved);
                if (to == Store::NetPositive) {
                    WriteNetPositiveBookmark(d + "/h/n/p/b", "http://there/", "b");
                    WriteNetPositiveBookmark(moved + "/b", "http://g/m/", "b");
                } else {
                    WriteFavorite(d + "/h/n/p/b.url", "http://there/");
                    WriteFavorite(moved + "/b.url", "http://g/m/");
                }
            },
            {} });
        // Entries that the import tells about or passes by, and one that ends its folder.
        shapes.push_back({ "import-trouble", Store::Explorer,
            [this](const std::string& s) {
                make_dir(s + "/ends");
                make_dir(s + "/goes-on");
                make_dir(s + "/elsewhere");
                WriteFavorite(s + "/ends/a.url", "http://a/");
                write_file(s + "/ends/b.url", "");
                WriteFavorite(s + "/ends/c.url", "http://c/");
                make_dir(s + "/ends/d");
                WriteFavorite(s + "/ends/d/e.url", "http://e/");
                write_file(s + "/goes-on/no-url.url", "[InternetShortcut]\r\n");
                WriteFavorite(s + "/goes-on/f.url", "http://f/");
                EXPECT_EQ(mkfifo((s + "/goes-on/pipe").c_str(), 0644), 0);
                make_link("missing.url", s + "/goes-on/dangling.url");
                make_link("..", s + "/goes-on/back");
                make_link("../elsewhere", s + "/goes-on/there");
                WriteFavorite(s + "/elsewhere/g.url", "http://g/");
            },
            nullptr, {} });
        return shapes;
    }

    // Shapes of the sizes where the workers share one folder's or one
    // chain's writing, each run on its own.
    std::vector<Shape> LargeShapes()
    {
        std::vector<Shape> shapes;
        // A chain of 1,000 folders (one-letter names keep the paths short
        // enough for the checks here), each made beside the bookmarks of the
        // one before; every seventh level's bookmarks take the name its
        // subfolder takes, so that the folder waits for them there.
        shapes.push_back({ "chain-of-1000", Store::NetPositive,
            [this](const std::string& s) {
                std::string folder = s;
                for (int level = 0; level < 1000; level++) {
                    folder += "/c";
                    make_dir(folder);
                    const bool clash = level % 7 == 3;
                    for (int b = 0; b < 2; b++) {
                        WriteNetPositiveBookmark(folder + "/b" + std::to_string(b),
                            "http://" + std::to_string(level) + "." + std::to_string(b) + "/",
                            clash ? "c" : "b" + std::to_string(b));
                    }
                }
            },
            nullptr, {} });
        // One folder of 5,000 bookmarks, more than one batch holds, with rows
        // of equal titles among them (the same URL again, or another) that
        // repeat every 128 bookmarks, so that batches written at once meet,
        // titles that begin others, and names the destination holds already.
        shapes.push_back({ "one-folder-of-5000", Store::NetPositive,
            [this](const std::string& s) {
                make_dir(s + "/many");
                for (int i = 0; i < 5000; i++) {
                    char name[8];
                    std::snprintf(name, sizeof(name), "f%04d", i);
                    const int title = i % 128 + 1000 * (i / 2048);
                    const std::string url = i % 3 == 0 ? "http://same/" + std::to_string(title)
                                                       : "http://" + std::to_string(i) + "/";
                    WriteNetPositiveBookmark(s + "/many/" + name, url, "T" + std::to_string(title));
                }
            },
            [this](Store to, const std::string& d) {
                make_dir(d + "/many");
                if (to == Store::NetPositive) {
                    WriteNetPositiveBookmark(d + "/many/T3", "http://same/3", "T3");
                    WriteNetPositiveBookmark(d + "/many/T4 1", "http://elsewhere/", "T4");
                    make_dir(d + "/many/T5");
                } else {
                    WriteFavorite(d + "/many/T3.url", "http://same/3");
                    WriteFavorite(d + "/many/T4 (2).url", "http://elsewhere/");
                    make_dir(d + "/many/T5.url");
                }
            },
            {} });
        return shapes;
    }
};

TEST_F(WorkerEquivalence, WorkersChangeNothingThatIsShownOrWritten)
{
    RequireUserAttributes();
    for (const Shape& shape : Shapes())
        ExpectSame(shape, false);
}

TEST_F(WorkerEquivalence, AChainOf1000AndAFolderOf5000AreWrittenAndToldAlike)
{
    RequireUserAttributes();
    for (const Shape& shape : LargeShapes())
        ExpectSame(shape, false);
}

TEST_F(WorkerEquivalence, FailuresInTheMiddleAreToldInTheSameOrder)
{
    RequireUserAttributes();
    Shape shape { "failures", Store::NetPositive,
        [this](const std::string& s) {
            for (const char* folder : { "/a", "/bad-folder", "/bad-folder/below", "/c", "/c/d" })
                make_dir(s + folder);
            for (const char* bookmark : { "/a/one", "/a/bad-one", "/a/two", "/bad-folder/x",
                     "/bad-folder/below/y", "/c/bad", "/c/d/z", "/c/w", "/bad-top", "/top" })
                WriteNetPositiveBookmark(s + bookmark, std::string("http:/") + bookmark + "/",
                    BPath((s + bookmark).c_str()).Leaf());
        },
        nullptr, {} };
    ExpectSame(shape, true);
    // The same down a chain, where each folder is made while the bookmarks
    // beside it, failing ones among them, may still be in writing.
    Shape chain { "failures-in-a-chain", Store::NetPositive,
        [this](const std::string& s) {
            std::string folder = s;
            for (int level = 0; level < 20; level++) {
                folder += level == 14 ? "/bad level" : "/level " + std::to_string(level);
                make_dir(folder);
                for (int b = 0; b < 6; b++) {
                    const std::string title
                        = (level % 5 == 3 && b % 2 == 1 ? "bad " : "fine ") + std::to_string(b);
                    WriteNetPositiveBookmark(folder + "/b" + std::to_string(b),
                        "http://" + std::to_string(level) + "." + std::to_string(b) + "/", title);
                }
            }
        },
        nullptr, {} };
    ExpectSame(chain, true);
}

// A full disk is told once, at the same record and after the same alerts
// and trace lines, whatever the workers; what they wrote after it in the
// meantime is whole, counted, and only of records after it.
TEST_F(WorkerEquivalence, AFullDestinationIsToldAtTheSameRecordWithAnyWorkers)
{
    RequireUserAttributes();
    constexpr int kFolders = 30;
    constexpr int kPerFolder = 8;
    constexpr int kFullFolder = 17;
    constexpr int kFullBookmark = 3;
    auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    const std::string source = At("source");
    for (int f = 0; f < kFolders; f++) {
        const std::string folder = source + "/f" + two(f);
        make_dir(folder);
        for (int b = 0; b < kPerFolder; b++) {
            const std::string name
                = (f == kFullFolder && b == kFullBookmark ? "full" : "b") + std::to_string(b);
            WriteNetPositiveBookmark(
                folder + "/" + name, "http://" + two(f) + "." + std::to_string(b) + "/", name);
        }
    }
    {
        CapturedStdout out;
        ASSERT_TRUE(import_store(Store::NetPositive, source));
    }
    for (Store to : { Store::NetPositive, Store::Explorer }) {
        SCOPED_TRACE(store_name(to));
        Lines aloneAlerts;
        std::string aloneOut;
        Lines aloneTree;
        for (int32 threads : { 0, 3, 8 }) {
            SCOPED_TRACE(std::to_string(threads) + " workers");
            // Made afresh at the same place each time: the texts shown hold the path.
            const std::string d = At(std::string("to-") + store_name(to));
            fs::remove_all(d);
            make_dir(d);
            set_walk_threads(threads);
            fAlerts.seen.clear();
            BPath path(d.c_str());
            CapturedStdout out;
            if (to == Store::NetPositive) {
                FillsUp<NetPositiveHandler> handler;
                handler.Export(&path);
            } else {
                FillsUp<ExplorerHandler> handler;
                handler.Export(&path);
            }
            const std::string printed = out.Take();
            const Lines alerts = ordered_alerts(fAlerts.seen);
            const Lines tree = written_tree(d);
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_NE(alerts[0].find("/f17/full3"), std::string::npos) << alerts[0];

            // The tree on disk is what the numbers say.
            int32 folders = 0;
            int32 bookmarks = 0;
            for (const std::string& line : tree)
                (line.back() == '/' ? folders : bookmarks)++;
            const ExportTally& tally = BookHandler->ExportCounts();
            EXPECT_EQ(tally.Folders(ExportKind::Written), folders);
            EXPECT_EQ(tally.Bookmarks(ExportKind::Written), bookmarks);
            EXPECT_EQ(tally.Bookmarks(ExportKind::Failed), 1);
            EXPECT_EQ(tally.Bookmarks(ExportKind::Written) + tally.Bookmarks(ExportKind::Failed)
                    + tally.Bookmarks(ExportKind::NotWritten),
                kFolders * kPerFolder);
            if (threads == 0) {
                aloneAlerts = alerts;
                aloneOut = printed;
                aloneTree = tree;
                EXPECT_EQ(folders, kFullFolder + 1);
                // In the order of the names, "full3" is its folder's last.
                EXPECT_EQ(bookmarks, kFullFolder * kPerFolder + kPerFolder - 1);
                continue;
            }
            EXPECT_EQ(alerts, aloneAlerts);
            EXPECT_EQ(printed, aloneOut);
            // Everything the walk on one thread wrote, and beside it only records after the full one.
            for (const std::string& line : aloneTree)
                EXPECT_TRUE(std::binary_search(tree.begin(), tree.end(), line)) << line;
            for (const std::string& line : tree) {
                if (std::binary_search(aloneTree.begin(), aloneTree.end(), line))
                    continue;
                EXPECT_GT(std::stoi(line.substr(1, 2)), kFullFolder) << line;
            }
        }
    }
}

// The workers are joined when each walk ends, as they are when an alert's
// answer ends it early.
TEST_F(WorkerEquivalence, NoThreadOutlivesAConversion)
{
    const std::string s = At("s");
    MakeStore(Store::NetPositive, s);
    set_walk_threads(4);
    auto import = [&] {
        CapturedStdout out;
        return import_store(Store::NetPositive, s);
    };
    // After a first conversion: a sanitizer's runtime starts a thread of its own with the first.
    ASSERT_TRUE(import());
    const int before = thread_baseline();
    ClearRecords();
    ASSERT_TRUE(import());
    // Joined workers may stay listed for a moment while the kernel reaps them.
    EXPECT_EQ(settled_thread_count(before), before) << "after the import";
    make_dir(At("d"));
    {
        CapturedStdout out;
        ASSERT_TRUE(export_store(Store::Explorer, At("d")));
    }
    EXPECT_EQ(settled_thread_count(before), before) << "after the export";
    EXPECT_EQ(record_lines().size(), 5u);
}

}  // namespace

namespace {

// The values the progress seam is given, in order.
class RecordedProgress : public ExportProgress {
public:
    bool Lock() override { return true; }
    void Unlock() override { }
    void SetProgress(float value) override { values.push_back(value); }

    std::vector<float> values;
};

// Everything an import shows, in the order it showed it.
struct ImportSeen {
    bool imported = false;
    Lines records;
    std::string out;
    Lines alerts;
    std::vector<float> progress;

    bool operator==(const ImportSeen&) const = default;
};

}  // namespace

// A chain of 1,000 folders, each inside the one before, read far below the
// walk by the workers: the same records, trace lines, alerts and progress
// with any workers. In the Favorites one, empty Favorites end two folders'
// walks part way: one after its subfolder (the whole chain below it walked
// first), one before it (the levels read ahead below it dropped unwalked).
TEST_F(WorkerEquivalence, AChainOfAThousandFoldersImportsAlikeWithAnyWorkers)
{
    RequireUserAttributes();
    constexpr int kLevels = 1000;
    for (Store from : { Store::NetPositive, Store::Explorer }) {
        SCOPED_TRACE(store_name(from));
        const std::string source = At(std::string("chain-") + store_name(from));
        make_dir(source);
        std::string folder = source;
        for (int level = 0; level < kLevels; level++) {
            // One letter a level keeps the deepest path within what a system call takes.
            folder += "/f";
            make_dir(folder);
            AddBookmark(from, folder + "/a", "http://a" + std::to_string(level) + "/");
            AddBookmark(from, folder + "/z", "http://z" + std::to_string(level) + "/");
            if (from == Store::Explorer && level == 500)
                write_file(folder + "/g.url", "");
            if (from == Store::Explorer && level == 900)
                write_file(folder + "/b.url", "");
        }
        auto import = [&](int32 threads) {
            set_walk_threads(threads);
            ClearRecords();
            fAlerts.seen.clear();
            RecordedProgress progress;
            ExportProgress* const before = set_export_progress(&progress);
            ImportSeen seen;
            {
                CapturedStdout out;
                seen.imported = import_store(from, source);
                seen.out = out.Take();
            }
            set_export_progress(before);
            seen.records = ordered_records();
            seen.alerts = ordered_alerts(fAlerts.seen);
            seen.progress = progress.values;
            return seen;
        };
        const ImportSeen alone = import(0);
        // The walk reached the bottom, and in the Favorites one stopped where it was told.
        const int32 deepest = from == Store::Explorer ? 901 : kLevels;
        ASSERT_GE(alone.records.size(), static_cast<size_t>(deepest));
        EXPECT_EQ(std::count_if(alone.records.begin(), alone.records.end(),
                      [&](const std::string& line) {
                          return line.rfind(std::to_string(deepest - 1) + " f/", 0) == 0;
                      }),
            1);
        EXPECT_EQ(alone.alerts.size(), from == Store::Explorer ? 2u : 0u);
        for (int32 threads : { 3, 8 }) {
            SCOPED_TRACE(std::to_string(threads) + " workers");
            const ImportSeen pooled = import(threads);
            EXPECT_EQ(pooled.imported, alone.imported);
            EXPECT_EQ(pooled.records, alone.records);
            EXPECT_TRUE(pooled.out == alone.out) << "the trace lines differ";
            EXPECT_EQ(pooled.alerts, alone.alerts);
            EXPECT_EQ(pooled.progress, alone.progress);
        }
    }
}
