// Long titles and URLs, multi-byte text and all, through every pair of the
// stores the wizard offers and back: each comes back byte for byte, except
// a title that a store keeps only as a file name, which is cut to what a
// name holds and no further.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <Path.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <ExplorerHandler.h>
#include <NetPositiveHandler.h>
#include <NetscapeHandler.h>

#include "EngineTest.h"

using namespace gftest;

namespace {

enum class Kind { NetPositive, Explorer, Netscape };

struct Store {
    const char* name;
    Kind kind;
    // The most bytes of a title the name of a folder and of a bookmark's file
    // keep (255 less the longest clash suffix: " 4294967295" for NetPositive,
    // " (4294967295)" and ".url" for Explorer); 0 for a store without names.
    size_t folderName;
    size_t bookmarkName;
    bool titleInName;  // a bookmark's title is its file's name, not kept beside it
    const char* extension;
};

const Store kNetPositive { "NetPositive", Kind::NetPositive, 244, 244, false, "" };
const Store kExplorer { "Explorer", Kind::Explorer, 242, 238, true, ".url" };
const Store kNetscape { "Netscape", Kind::Netscape, 0, 0, false, "" };

std::unique_ptr<ImportExportHandler> HandlerFor(Kind kind)
{
    switch (kind) {
    case Kind::NetPositive:
        return std::make_unique<NetPositiveHandler>();
    case Kind::Explorer:
        return std::make_unique<ExplorerHandler>();
    case Kind::Netscape:
        break;
    }
    return std::make_unique<NetscapeHandler>();
}

// The bytes of the first UTF-8 characters of `text` that fit in `limit`,
// less the spaces and dots that end up last: the longest name of a title.
std::string NameOf(const std::string& text, size_t limit)
{
    if (limit == 0 || text.size() <= limit)
        return text;
    size_t kept = 0;
    while (kept < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[kept]);
        const size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (kept + size > limit)
            break;
        kept += size;
    }
    std::string name = text.substr(0, kept);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    return name;
}

// A text of exactly `bytes` bytes of one-, two-, three- and four-byte
// characters, spaces and dots among them, ending in a letter.
std::string LongText(const std::string& start, const std::string& unit, size_t bytes)
{
    std::string text = start;
    while (text.size() + unit.size() < bytes)
        text += unit;
    return text + std::string(bytes - text.size(), 'z');
}

struct Entry {
    uint32 level;
    bool isDir;
    std::string title;
    std::string url;
};

std::vector<std::string> Lines(const std::vector<Entry>& entries)
{
    std::vector<std::string> lines;
    for (const Entry& e : entries)
        lines.push_back(std::to_string(e.level) + (e.isDir ? " dir " : " bookmark ") + e.title
            + " [" + e.url + "]");
    std::sort(lines.begin(), lines.end());
    return lines;
}

class WholeTexts : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RequireUserAttributes();
    }

    // Where a store of this kind goes for trip `n`.
    std::string Location(const Store& store, int n)
    {
        const std::string folder = At(std::string(store.name) + "-" + std::to_string(n));
        make_dir(folder);
        return store.kind == Kind::Netscape ? folder + "/bookmarks.html" : folder;
    }

    // The records written into the store and read back from it.
    void Trip(const Store& store, const std::string& location)
    {
        CapturedStdout out;
        BPath destination(location.c_str());
        ASSERT_TRUE(HandlerFor(store.kind)->Export(&destination)) << store.name;
        ClearRecords();
        BPath source(location.c_str());
        ASSERT_TRUE(HandlerFor(store.kind)->Import(&source)) << store.name;
        out.Take();
        EXPECT_TRUE(fAlerts.seen.empty()) << store.name << ": " << fAlerts.seen[0].text;
    }

    // The names below a folder store, as paths from its top.
    std::vector<std::string> Names(const std::string& root, const std::string& below = "") const
    {
        std::vector<std::string> names;
        for (const std::string& name : folder_names(root + below)) {
            names.push_back(below + "/" + name);
            if (name.size() > 255)
                ADD_FAILURE() << "a name of " << name.size() << " bytes";
            struct stat status;
            if (lstat((root + below + "/" + name).c_str(), &status) == 0
                && S_ISDIR(status.st_mode)) {
                const std::vector<std::string> inner = Names(root, below + "/" + name);
                names.insert(names.end(), inner.begin(), inner.end());
            }
        }
        return names;
    }

    std::vector<Entry> Read() const
    {
        std::vector<Entry> entries;
        for (const Bookmark* record : Records())
            entries.push_back({ record->level, record->isDir, record->title, record->url });
        return entries;
    }
};

TEST_F(WholeTexts, LongTitlesAndUrlsGoThroughEveryPairOfStoresAndBackWhole)
{
    // 2,000 bytes each; the unit's characters fall on every side of the cuts.
    const std::string unit = "Caf\xc3\xa9 \xe2\x82\xac. \xf0\x9d\x84\x9e ab ";
    const std::vector<Entry> source {
        { 0, true, LongText("Folder ", unit, 2000), "" },
        { 1, false, LongText("Title ", unit, 2000), "https://short.example/" },
        { 1, false, "Long URL",
            LongText("https://long.example/", "p\xc3\xa4th/\xe2\x82\xac/\xf0\x9d\x84\x9e?a=1&b=2/",
                2000) },
        { 0, false, LongText("Top ", unit, 1999), "https://top.example/\xc3\xa9" },
    };
    ASSERT_EQ(source[0].title.size(), 2000u);
    ASSERT_EQ(source[2].url.size(), 2000u);

    const Store* const stores[] = { &kNetPositive, &kExplorer, &kNetscape };
    int trip = 0;
    for (const Store* from : stores) {
        for (const Store* through : stores) {
            SCOPED_TRACE(std::string(from->name) + " -> " + through->name + " -> " + from->name);
            ClearRecords();
            for (const Entry& e : source) {
                if (e.isDir)
                    BookHandler->AddFolder(e.title, e.level);
                else
                    BookHandler->AddBookmark(e.url, e.title, e.level);
            }
            std::vector<Entry> expected = source;
            for (const Store* store : { from, through, from }) {
                const std::string location = Location(*store, trip++);
                // The names the export gives: the titles cut where they must be.
                std::vector<std::string> names;
                std::string folder;
                for (const Entry& e : expected) {
                    const std::string name = e.isDir
                        ? NameOf(e.title, store->folderName)
                        : NameOf(e.title, store->bookmarkName) + store->extension;
                    if (e.level == 0)
                        folder.clear();
                    names.push_back(folder + "/" + name);
                    if (e.isDir)
                        folder = "/" + name;
                }
                std::sort(names.begin(), names.end());

                Trip(*store, location);
                if (HasFatalFailure())
                    return;
                if (store->kind != Kind::Netscape) {
                    EXPECT_EQ(Names(location), names) << "names in " << store->name;
                }
                for (Entry& e : expected) {
                    if (e.isDir || store->titleInName)
                        e.title
                            = NameOf(e.title, e.isDir ? store->folderName : store->bookmarkName);
                }
                EXPECT_EQ(Lines(Read()), Lines(expected)) << "after " << store->name;
            }
        }
    }
}

// A cut name keeps room for every name a clash may give it: two bookmarks of
// one long title and a folder whose cut name is taken by a file all get
// names of their own, each of at most 255 bytes and each beginning with the
// same cut title.
TEST_F(WholeTexts, ACutNameLeavesRoomForTheClashSuffixAndTheExtension)
{
    const std::string title = LongText("Clash ", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac ", 600);
    const struct {
        const Store* store;
        std::vector<std::string> names;
    } cases[] = {
        // The file, the two bookmarks, then the folder after them.
        { &kNetPositive,
            { NameOf(title, 244), NameOf(title, 244) + " 1", NameOf(title, 244) + " 2",
                NameOf(title, 244) + " 3", NameOf(title, 244) + " 3/inside" } },
        { &kExplorer,
            { NameOf(title, 242), NameOf(title, 242) + " (2)",
                NameOf(title, 242) + " (2)/inside.url", NameOf(title, 238) + " (2).url",
                NameOf(title, 238) + ".url" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store->name);
        ClearRecords();
        BookHandler->AddBookmark("https://one.example/", title, 0);
        BookHandler->AddBookmark("https://two.example/", title, 0);
        BookHandler->AddFolder(title, 0);
        BookHandler->AddBookmark("https://in.example/", "inside", 1);
        const std::string d = Location(*c.store, 100);
        // A file where the folder's cut name would go.
        write_file(d + "/" + NameOf(title, c.store->folderName), "not a folder");
        bool exported;
        {
            CapturedStdout out;
            BPath destination(d.c_str());
            exported = HandlerFor(c.store->kind)->Export(&destination);
        }
        ASSERT_TRUE(exported);
        EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
        std::vector<std::string> expected;
        for (const std::string& name : c.names)
            expected.push_back("/" + name);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(d), expected);
    }
}

}  // namespace
