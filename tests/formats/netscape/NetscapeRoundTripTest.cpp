// Conversions through the real handlers, each import and export made as the
// step driver makes it: the records emptied before an import, a fresh handler
// for every run, a copy of the destination path for the export.
#include <algorithm>

#include <Path.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <ExplorerHandler.h>
#include <NetPositiveHandler.h>
#include <NetscapeHandler.h>

#include "EngineTest.h"
#include "NetscapeFixtures.h"

using namespace gftest;
using namespace gftest;

namespace {

class RoundTrip : public EngineTest {
protected:
    template <typename Handler>
    void ImportFrom(const std::string& path)
    {
        ClearRecords();
        Handler handler;
        BPath source(path.c_str());
        EXPECT_TRUE(handler.Import(&source)) << path;
    }
    template <typename Handler>
    void ExportTo(const std::string& path)
    {
        Handler handler;
        BPath destination(path.c_str());
        EXPECT_TRUE(handler.Export(&destination)) << path;
    }

    // Every record by the titles of its folders, its own title and its URL,
    // sorted: folder stores give their entries in the folder's own order.
    std::vector<std::string> Paths() const
    {
        std::vector<std::string> lines;
        std::vector<std::string> folders;
        for (const Bookmark* record : Records()) {
            folders.resize(record->level);
            std::string line;
            for (const std::string& folder : folders)
                line += folder + "/";
            line += record->title;
            lines.push_back(record->isDir ? line + "/" : line + " " + record->url);
            if (record->isDir)
                folders.push_back(record->title);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // A small tree of both kinds at three levels, an empty folder among them.
    void AddSampleRecords()
    {
        Add("Home", "http://home.example/", false, 0);
        Add("Work", "", true, 0);
        Add("Wiki", "http://wiki.example/?page=1&lang=en", false, 1);
        Add("Projects", "", true, 1);
        Add("Gleanfold", "http://gleanfold.example/", false, 2);
        Add("Empty", "", true, 0);
        Add("Caf\xC3\xA9 & <Bar>", "http://cafe.example/", false, 0);
    }

    // The sample records written into a folder store and read back, then through a
    // bookmark file and back, then into the store again: the same entries each time.
    template <class FolderHandler>
    void ThroughNetscapeAndBack(const char* store)
    {
        make_dir(At(store));
        AddSampleRecords();
        ExportTo<FolderHandler>(At(store));
        ImportFrom<FolderHandler>(At(store));
        const std::vector<std::string> before = Paths();
        ASSERT_EQ(before.size(), 7u);

        ExportTo<NetscapeHandler>(At("bookmarks.html"));
        ImportFrom<NetscapeHandler>(At("bookmarks.html"));
        EXPECT_EQ(Paths(), before);

        make_dir(At("Again"));
        ExportTo<FolderHandler>(At("Again"));
        ImportFrom<FolderHandler>(At("Again"));
        EXPECT_EQ(Paths(), before);
        EXPECT_TRUE(fAlerts.seen.empty());
    }
};

TEST_F(RoundTrip, ExplorerThroughNetscapeBackToExplorer)
{
    ThroughNetscapeAndBack<ExplorerHandler>("Favorites");
}

TEST_F(RoundTrip, NetPositiveThroughNetscapeBackToNetPositive)
{
    RequireUserAttributes();
    ThroughNetscapeAndBack<NetPositiveHandler>("NetPositive");
}

TEST_F(RoundTrip, NetscapeToNetscapeKeepsTheRecordsAndTheirExtras)
{
    for (const char* fixture :
        { "firefox.html", "chrome.html", "netscape4.html", "service.html" }) {
        ImportFrom<NetscapeHandler>(FixturePath(fixture));
        std::vector<std::string> before;
        for (const Bookmark* record : Records()) {
            before.push_back(std::to_string(record->level) + (record->isDir ? " D " : " B ")
                + record->title + "|" + record->url + "|" + record->extra1 + "|" + record->extra2
                + "|" + record->extra3 + "|" + record->extra4 + "|" + record->extra5);
        }
        ASSERT_FALSE(before.empty()) << fixture;
        const std::string copy = At(std::string("copy-") + fixture);
        ExportTo<NetscapeHandler>(copy);
        ImportFrom<NetscapeHandler>(copy);
        std::vector<std::string> after;
        for (const Bookmark* record : Records()) {
            after.push_back(std::to_string(record->level) + (record->isDir ? " D " : " B ")
                + record->title + "|" + record->url + "|" + record->extra1 + "|" + record->extra2
                + "|" + record->extra3 + "|" + record->extra4 + "|" + record->extra5);
        }
        EXPECT_EQ(after, before) << fixture;
    }
    EXPECT_TRUE(fAlerts.seen.empty());
}

}  // namespace
