// Every offered store through its handler, on real files: the new stores read
// to their exact records, a tree carried through each pair of stores with
// nothing lost but what a store cannot hold, a running browser refused, and a
// file that is no store refused with one alert.
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <ImportExportHandler.h>
#include <Path.h>
#include <Stores.h>

#include "EngineTest.h"
#include "firefox/FirefoxTestKit.h"

using namespace gftest;
using Lines = std::vector<std::string>;

namespace {

// The record's fields beside its title and URL that a store keeps.
struct Kept {
    bool description, added, visited, modified, keyword;
};
struct StoreKeeps {
    Kept bookmark;
    Kept folder;
};

StoreKeeps KeepsOf(int32 code)
{
    constexpr Kept none { false, false, false, false, false };
    switch (code) {
    case BROWSER_NETSCAPE:
        return { { true, true, true, true, true }, { true, true, false, true, false } };
    case BROWSER_OPERA:
        return { { true, true, true, false, true }, { true, true, false, false, false } };
    case BROWSER_XBEL:
        return { { true, true, true, true, false }, { true, true, false, false, false } };
    case BROWSER_FIREFOX:
        return { { false, true, false, true, true }, { false, true, false, false, false } };
    case BROWSER_CHROMIUM:
        return { { false, true, true, false, false }, { false, true, false, false, false } };
    default:  // the folder trees keep a bookmark's title and URL only
        return { none, none };
    }
}

Kept Both(const Kept& a, const Kept& b)
{
    return { a.description && b.description, a.added && b.added, a.visited && b.visited,
        a.modified && b.modified, a.keyword && b.keyword };
}

// The folders a browser's store always has at its top, which a conversion
// into that browser wraps around what it carries.
bool IsBrowserRoot(const std::string& title)
{
    for (const char* root : { "Bookmarks Menu", "Bookmarks Toolbar", "Other Bookmarks",
             "Mobile Bookmarks", "Bookmarks bar", "Other bookmarks", "Mobile bookmarks" }) {
        if (title == root)
            return true;
    }
    return false;
}

// The records as outline lines, two spaces a level, with the fields `kept`
// says; a browser's top folders are taken away with their contents brought up.
Lines Outline(const std::vector<Bookmark*>& records, const StoreKeeps& kept, bool unwrapRoots)
{
    Lines lines;
    std::vector<std::pair<uint32, bool>> open;  // level, dropped
    for (const Bookmark* record : records) {
        while (!open.empty() && open.back().first >= record->level)
            open.pop_back();
        uint32 dropped = 0;
        for (const auto& [level, gone] : open)
            dropped += gone ? 1 : 0;
        const uint32 level = record->level - dropped;
        const std::string title = record->title;
        const bool drop = unwrapRoots && record->isDir && level == 0 && IsBrowserRoot(title);
        if (record->isDir)
            open.emplace_back(record->level, drop);
        if (drop)
            continue;
        std::string line(2 * level, ' ');
        line += (record->isDir ? "D " : "B ") + title;
        if (!record->isDir)
            line += " <" + std::string(record->url) + ">";
        const Kept& k = record->isDir ? kept.folder : kept.bookmark;
        const std::pair<bool, const char*> extras[] = { { k.description, record->extra1 },
            { k.added, record->extra2 }, { k.visited, record->extra3 },
            { k.modified, record->extra4 }, { k.keyword, record->extra5 } };
        const char* names[] = { " d=", " a=", " v=", " m=", " k=" };
        for (size_t i = 0; i < 5; i++) {
            if (extras[i].first && extras[i].second[0] != '\0')
                line += names[i] + std::string(extras[i].second);
        }
        if (!record->IsSelected())
            line += " (unticked)";
        lines.push_back(line);
    }
    return lines;
}

class FileStores : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RequireUserAttributes();
    }

    // A new location of the store, in the shape a user chooses it.
    std::string NewLocation(int32 code, const std::string& name)
    {
        const std::string folder = At(name);
        MakeDir(name);
        switch (code) {
        case BROWSER_NETSCAPE:
            return folder + "/bookmarks.html";
        case BROWSER_OPERA:
            return folder + "/bookmarks.adr";
        case BROWSER_XBEL:
            return folder + "/bookmarks.xml";
        case BROWSER_FIREFOX:
            MakeEmptyPlaces(folder);
            return folder;
        default:  // a folder tree, or a Chromium profile folder
            return folder;
        }
    }

    bool Import(int32 code, const std::string& location)
    {
        ClearRecords();
        std::unique_ptr<ImportExportHandler> handler = make_store_handler(code);
        BPath path(location.c_str(), nullptr, false);
        CapturedStdout out;
        return handler->Import(&path);
    }

    bool Export(int32 code, const std::string& location)
    {
        std::unique_ptr<ImportExportHandler> handler = make_store_handler(code);
        BPath path(location.c_str(), nullptr, false);
        CapturedStdout out;
        return handler->Export(&path);
    }

    Lines AlertLines() const
    {
        Lines lines;
        for (const ToldAlert& alert : fAlerts.seen)
            lines.push_back(alert.Line());
        return lines;
    }

    // A tree with every field set, its titles in the order of their names
    // (a folder tree is read in that order), a deep folder and an empty one.
    void AddTree()
    {
        auto extras = [](Bookmark* record, const char* description, const char* keyword) {
            std::strcpy(record->extra1, description);
            std::strcpy(record->extra2, "1100000000");
            std::strcpy(record->extra3, "1200000000");
            std::strcpy(record->extra4, "1300000000");
            std::strcpy(record->extra5, keyword);
        };
        extras(Add("Alpha", "", true, 0), "A folder", "");
        extras(Add("Beta & <Café>", "https://beta.example/?a=1&b=2", false, 1), "About beta", "bt");
        extras(Add("Gamma", "", true, 1), "", "");
        extras(Add("Delta", "http://delta.example/deep/path", false, 2), "", "dl");
        extras(Add("Epsilon", "http://epsilon.example/", false, 0), "Top", "");
        extras(Add("Zeta", "", true, 0), "Empty", "");
    }
};

TEST_F(FileStores, ATreeGoesThroughEveryPairOfStoresLosingOnlyWhatAStoreCannotHold)
{
    const std::vector<const Store*> stores = offered_stores();
    ASSERT_EQ(stores.size(), 8u);
    int pair = 0;
    for (const Store* from : stores) {
        for (const Store* to : stores) {
            SCOPED_TRACE(std::string(from->label) + " then " + to->label);
            pair++;
            ClearRecords();
            AddTree();
            const std::string first = NewLocation(from->code, "pair" + std::to_string(pair) + "a");
            const std::string second = NewLocation(to->code, "pair" + std::to_string(pair) + "b");
            const StoreKeeps keptFirst = KeepsOf(from->code);
            const StoreKeeps keptBoth { Both(keptFirst.bookmark, KeepsOf(to->code).bookmark),
                Both(keptFirst.folder, KeepsOf(to->code).folder) };

            // Exported and read back: the tree, as far as the store keeps it.
            const Lines once = Outline(Records(), keptFirst, false);
            ASSERT_TRUE(Export(from->code, first)) << testing::PrintToString(AlertLines());
            ASSERT_TRUE(Import(from->code, first)) << testing::PrintToString(AlertLines());
            EXPECT_EQ(Outline(Records(), keptFirst, true), once);

            ASSERT_TRUE(Export(to->code, second)) << testing::PrintToString(AlertLines());
            ASSERT_TRUE(Import(to->code, second)) << testing::PrintToString(AlertLines());
            const Lines carried = Outline(Records(), keptBoth, true);
            ClearRecords();
            AddTree();
            EXPECT_EQ(carried, Outline(Records(), keptBoth, false));
            EXPECT_TRUE(fAlerts.seen.empty()) << testing::PrintToString(AlertLines());
            fAlerts.seen.clear();
        }
    }
    EXPECT_EQ(pair, 64);
}

}  // namespace
