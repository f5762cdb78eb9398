// The preview of an export against the export itself, for every kind of
// store and a table of destinations: the preview writes nothing, tells
// nothing, and finds for each record what the export then does with it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <FolderWalks.h>
#include <ImportExportHandler.h>
#include <Path.h>
#include <Stores.h>

#include "EngineTest.h"
#include "firefox/FirefoxTestKit.h"

using namespace gftest;
namespace fs = std::filesystem;

namespace {

using Kind = ExportKind;

struct Record {
    const char* title;
    const char* url;  // nullptr for a folder
    uint32 level;
    bool ticked;
};

// Two folders of one title, a bookmark twice in one folder, a title taken by
// another URL and by a folder, and an unticked folder.
const Record kSource[] = {
    { "News", nullptr, 0, true },                     // 0
    { "Daily", "http://daily.example/", 1, true },    // 1
    { "Daily", "http://daily.example/", 1, true },    // 2
    { "Daily", "http://other.example/", 1, true },    // 3
    { "Weekly", "http://weekly.example/", 1, true },  // 4
    { "News", nullptr, 0, true },                     // 5
    { "Monthly", "http://monthly.example/", 1, true },
    { "News", "http://news.example/", 0, true },   // 7
    { "Old", nullptr, 0, false },                  // 8
    { "Gone", "http://gone.example/", 1, false },  // 9
    { "Top", "http://top.example/", 0, true },     // 10
};

// What an export of the source ticked only at these records leaves.
const std::vector<int> kPart = { 0, 1, 4, 10 };

// The same titles under other URLs.
const Record kOthers[] = {
    { "News", nullptr, 0, true },
    { "Daily", "http://elsewhere.example/", 1, true },
    { "Top", "http://elsewhere.example/top", 0, true },
};

struct StoreCase {
    int32 code;
    const char* location;  // inside the test's folder
    bool folderTree;
};

const StoreCase kStores[] = {
    { BROWSER_EXPLORER, "Favorites", true },
    { BROWSER_NETPOSITIVE, "Bookmarks", true },
    { BROWSER_NETSCAPE, "bookmarks.html", false },
    { BROWSER_OPERA, "bookmarks.adr", false },
    { BROWSER_XBEL, "bookmarks.xml", false },
    { BROWSER_CHROMIUM, "Default", false },
    { BROWSER_FIREFOX, "profile", false },
};

enum class Shape { New, HoldsPart, HoldsAll, HoldsOthers, FileWhereAFolderGoes };

const struct {
    Shape shape;
    const char* name;
} kShapes[] = {
    { Shape::New, "not there yet" },
    { Shape::HoldsPart, "holding part of the source" },
    { Shape::HoldsAll, "holding all of the source" },
    { Shape::HoldsOthers, "holding other bookmarks of the same titles" },
    { Shape::FileWhereAFolderGoes, "a file where a folder goes" },
};

// Every entry below `root` with its kind, size, times and bytes: what a write
// of any kind (attributes too, by the change time) would alter.
std::string Snapshot(const std::string& root)
{
    std::ostringstream out;
    if (!fs::exists(fs::symlink_status(root)))
        return "(none)";
    std::vector<std::string> paths { root };
    if (fs::is_directory(fs::symlink_status(root))) {
        for (const auto& entry : fs::recursive_directory_iterator(root))
            paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        struct stat status;
        lstat(path.c_str(), &status);
        out << path << ' ' << status.st_mode << ' ' << status.st_size << ' '
            << status.st_mtim.tv_sec << '.' << status.st_mtim.tv_nsec << ' '
            << status.st_ctim.tv_sec << '.' << status.st_ctim.tv_nsec;
        if (S_ISREG(status.st_mode)) {
            std::string bytes(static_cast<size_t>(status.st_size), '\0');
            std::ifstream(path, std::ios::binary).read(bytes.data(), status.st_size);
            out << ' ' << std::hash<std::string>()(bytes);
        }
        out << '\n';
    }
    return out.str();
}

// The kinds of the ticked records, as the final page counts them.
struct Tally {
    std::map<Kind, int> bookmarks;
    std::map<Kind, int> folders;
    bool operator==(const Tally&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tally& tally)
{
    for (const auto* part : { &tally.bookmarks, &tally.folders }) {
        out << (part == &tally.bookmarks ? "bookmarks:" : " folders:");
        for (const auto& [kind, count] : *part)
            out << ' ' << static_cast<int>(kind) << '=' << count;
    }
    return out;
}

class ExportPreviewTest : public EngineTest {
protected:
    void Load(const Record* records, size_t count, const std::vector<int>* ticked = nullptr)
    {
        ClearRecords();
        for (size_t i = 0; i < count; i++) {
            const Record& record = records[i];
            Bookmark* added = Add(record.title, record.url != nullptr ? record.url : "",
                record.url == nullptr, record.level);
            const bool tick = ticked != nullptr
                ? std::find(ticked->begin(), ticked->end(), static_cast<int>(i)) != ticked->end()
                : record.ticked;
            added->SetSelected(tick);
        }
    }

    void LoadSource(const std::vector<int>* ticked = nullptr)
    {
        Load(kSource, std::size(kSource), ticked);
    }

    bool Export(int32 code, const std::string& location)
    {
        std::unique_ptr<ImportExportHandler> handler = make_store_handler(code);
        BPath path(location.c_str(), nullptr, false);
        CapturedStdout out;
        return handler->Export(&path);
    }

    bool Preview(int32 code, const std::string& location, std::vector<ExportOutcome>* outcomes)
    {
        std::unique_ptr<ImportExportHandler> handler = make_store_handler(code);
        const BPath path(location.c_str(), nullptr, false);
        CapturedStdout out;
        const bool previewed = handler->Preview(path, outcomes);
        EXPECT_EQ(out.Take(), "") << "a preview prints no trace lines";
        return previewed;
    }

    Tally TallyOf(const std::vector<ExportOutcome>& outcomes) const
    {
        std::vector<Kind> kinds;
        for (const ExportOutcome& outcome : outcomes)
            kinds.push_back(outcome.kind);
        return TallyOf(kinds);
    }

    Tally TallyOf(const std::vector<Kind>& kinds) const
    {
        Tally tally;
        for (int32 i = 0; i < BookHandler->CountRecords(); i++) {
            const Bookmark* record = BookHandler->RecordAt(i);
            if (!record->IsSelected())
                continue;
            (record->isDir ? tally.folders : tally.bookmarks)[kinds[static_cast<size_t>(i)]]++;
        }
        return tally;
    }

    static Tally Counted(const ExportTally& counts)
    {
        Tally tally;
        for (size_t k = 0; k < kExportKinds; k++) {
            if (counts.bookmarks[k] > 0)
                tally.bookmarks[static_cast<Kind>(k)] = counts.bookmarks[k];
            if (counts.folders[k] > 0)
                tally.folders[static_cast<Kind>(k)] = counts.folders[k];
        }
        return tally;
    }

    // Lays out the shape at `location`; false when the store has no such shape.
    bool Lay(const StoreCase& store, Shape shape, const std::string& location)
    {
        // A folder store is exported only into a folder that is there (the
        // panel makes a new one), as a Chromium profile is.
        if (store.folderTree || store.code == BROWSER_CHROMIUM || store.code == BROWSER_FIREFOX)
            MakeDir(store.location);
        // A Firefox profile always holds its store, empty at first.
        if (store.code == BROWSER_FIREFOX)
            MakeEmptyPlaces(location);
        switch (shape) {
        case Shape::New:
            return true;
        case Shape::HoldsPart:
            LoadSource(&kPart);
            return Export(store.code, location);
        case Shape::HoldsAll:
            LoadSource();
            return Export(store.code, location);
        case Shape::HoldsOthers:
            Load(kOthers, std::size(kOthers));
            return Export(store.code, location);
        case Shape::FileWhereAFolderGoes:
            if (!store.folderTree)
                return false;
            MakeFile(std::string(store.location) + "/News", "not a folder");
            return true;
        }
        return false;
    }
};

TEST_F(ExportPreviewTest, ThePreviewWritesNothingAndFindsWhatTheExportThenDoes)
{
    RequireUserAttributes();
    // The destination is read ahead on the walk's workers, or without any.
    for (const int32 threads : { -1, 0 }) {
        set_walk_threads(threads);
        for (const StoreCase& store : kStores) {
            for (const auto& [shape, name] : kShapes) {
                SCOPED_TRACE(std::string(find_store(store.code)->label) + ", destination " + name
                    + (threads == 0 ? ", no workers" : ""));
                fs::remove_all(At(store.location));
                const std::string location = At(store.location);
                if (!Lay(store, shape, location))
                    continue;
                ASSERT_TRUE(fAlerts.seen.empty()) << fAlerts.seen.front().Line();

                // Two rounds: the second previews a destination the first export filled.
                for (int round = 0; round < 2; round++) {
                    SCOPED_TRACE("round " + std::to_string(round + 1));
                    LoadSource();
                    // The whole test folder: a lock file beside a store file is a write too.
                    const std::string before = Snapshot(Root());
                    std::vector<ExportOutcome> outcomes;
                    ASSERT_TRUE(Preview(store.code, location, &outcomes));
                    EXPECT_EQ(Snapshot(Root()), before) << "the preview wrote";
                    EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen.front().Line();
                    ASSERT_EQ(outcomes.size(), std::size(kSource));
                    for (size_t i = 0; i < outcomes.size(); i++) {
                        const ExportOutcome& outcome = outcomes[i];
                        if (!kSource[i].ticked) {
                            EXPECT_EQ(outcome.kind, Kind::NotWritten) << "record " << i;
                        }
                        EXPECT_NE(outcome.kind, Kind::Failed)
                            << "record " << i << ": " << outcome.text;
                        EXPECT_EQ(outcome.kind == Kind::Renamed, !outcome.writtenAs.empty())
                            << "record " << i;
                    }
                    // Exporting the same tree twice adds nothing.
                    if (round == 1) {
                        for (size_t i = 0; i < outcomes.size(); i++)
                            EXPECT_NE(outcomes[i].kind, Kind::Written) << "record " << i;
                    }

                    ASSERT_TRUE(Export(store.code, location));
                    EXPECT_EQ(TallyOf(outcomes), Counted(BookHandler->ExportCounts()));
                }
                fAlerts.seen.clear();
            }
        }
    }
    set_walk_threads(-1);
}

TEST_F(ExportPreviewTest, EachRecordIsMarkedByTheRulesOfItsStore)
{
    RequireUserAttributes();
    using K = Kind;
    constexpr K W = K::Written, T = K::AlreadyThere, R = K::Renamed, N = K::NotWritten;
    // Against an export of records 0, 1, 4 and 10. A folder store finds the
    // repeat in one folder as the same file and names the other URL anew; a
    // single-file store lets each entry answer for one record, so the repeat
    // is written again, and never renames. Opera's and XBEL's folders answer
    // for one folder record each, as their bookmarks do; the Netscape file,
    // Chromium and Firefox take the second "News" into the first.
    const struct {
        int32 code;
        std::vector<K> kinds;
    } cases[] = {
        { BROWSER_EXPLORER, { T, T, T, R, T, T, W, W, N, N, T } },
        // A NetPositive bookmark is a file named by its title, which the folder "News" takes.
        { BROWSER_NETPOSITIVE, { T, T, T, R, T, T, W, R, N, N, T } },
        { BROWSER_NETSCAPE, { T, T, W, W, T, T, W, W, N, N, T } },
        { BROWSER_OPERA, { T, T, W, W, T, W, W, W, N, N, T } },
        { BROWSER_XBEL, { T, T, W, W, T, W, W, W, N, N, T } },
        { BROWSER_CHROMIUM, { T, T, W, W, T, T, W, W, N, N, T } },
        { BROWSER_FIREFOX, { T, T, W, W, T, T, W, W, N, N, T } },
    };
    for (const auto& c : cases) {
        const StoreCase& store = *std::find_if(std::begin(kStores), std::end(kStores),
            [&](const StoreCase& s) { return s.code == c.code; });
        SCOPED_TRACE(find_store(c.code)->label);
        const std::string location = At(store.location);
        ASSERT_TRUE(Lay(store, Shape::HoldsPart, location));
        LoadSource();
        std::vector<ExportOutcome> outcomes;
        ASSERT_TRUE(Preview(c.code, location, &outcomes));
        std::vector<K> kinds;
        for (const ExportOutcome& outcome : outcomes)
            kinds.push_back(outcome.kind);
        EXPECT_EQ(kinds, c.kinds);
        for (size_t i = 0; i < outcomes.size(); i++) {
            if (outcomes[i].kind == K::Renamed) {
                EXPECT_NE(outcomes[i].writtenAs.find(kSource[i].title), std::string::npos)
                    << outcomes[i].writtenAs;
            }
        }
    }
}

// The final page of an export into a store kept in one file counts what the
// store held already as there already, by the same rules as the table above.
TEST_F(ExportPreviewTest, TheFinalPageCountsWhatAStoreFileHeldAlready)
{
    using K = Kind;
    constexpr K W = K::Written, T = K::AlreadyThere, N = K::NotWritten;
    const std::vector<K> merged = { T, T, W, W, T, T, W, W, N, N, T };
    const std::vector<K> oneForOne = { T, T, W, W, T, W, W, W, N, N, T };
    const struct {
        int32 code;
        const char* location;
        const std::vector<K>& kinds;
    } cases[] = {
        { BROWSER_NETSCAPE, "bookmarks.html", merged },
        { BROWSER_OPERA, "bookmarks.adr", oneForOne },
        { BROWSER_XBEL, "bookmarks.xml", oneForOne },
        { BROWSER_CHROMIUM, "Default", merged },
        { BROWSER_FIREFOX, "profile", merged },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(find_store(c.code)->label);
        if (c.code == BROWSER_CHROMIUM)
            MakeDir(c.location);
        if (c.code == BROWSER_FIREFOX) {
            MakeDir(c.location);
            MakeEmptyPlaces(At(c.location));
        }
        LoadSource(&kPart);
        ASSERT_TRUE(Export(c.code, At(c.location)));
        LoadSource();
        ASSERT_TRUE(Export(c.code, At(c.location)));
        EXPECT_EQ(Counted(BookHandler->ExportCounts()), TallyOf(c.kinds));
        EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen.front().Line();
    }
}

TEST_F(ExportPreviewTest, ADestinationThatIsNoStoreShowsNothingAndTellsNothing)
{
    const struct {
        int32 code;
        const char* location;
    } cases[] = {
        { BROWSER_NETSCAPE, "bookmarks.html" },
        { BROWSER_OPERA, "bookmarks.adr" },
        { BROWSER_XBEL, "bookmarks.xml" },
        { BROWSER_FIREFOX, "places.sqlite" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        MakeFile(c.location, "\x01\x02 no store at all");
        LoadSource();
        std::vector<ExportOutcome> outcomes;
        EXPECT_FALSE(Preview(c.code, At(c.location), &outcomes));
        EXPECT_TRUE(fAlerts.seen.empty());
        EXPECT_EQ(Content(c.location), "\x01\x02 no store at all");
    }
}

}  // namespace
