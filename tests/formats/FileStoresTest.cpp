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
#include <TypeConstants.h>

#include "EngineTest.h"
#include "firefox/FirefoxTestKit.h"

using namespace gftest;
using Lines = std::vector<std::string>;
using namespace std::string_literals;

namespace {

// The record's fields beside its title and URL that a store keeps.
struct Kept {
    // The order of these flags is a contract: the rows in KeepsOf fill them by position, and
    // Outline pairs them in the same order with extra1 to extra5. A flag moved here without both
    // of those would compare one field under another's name.
    bool description, added, visited, modified, keyword;
};
// Bookmarks and folders have their own set because a store may keep a field for one and not for
// the other: the Opera row keeps a visit date and a keyword on a bookmark but neither on a folder.
struct StoreKeeps {
    Kept bookmark;
    Kept folder;
};

// The expected losses of each store, stated by hand rather than asked of the handlers. A flag set
// for a field the store drops makes the round trip fail, while a flag left false takes the field
// out of both sides of the comparison, so a real loss there would go unnoticed.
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
    // A store code without a row of its own lands here too, and its dates, descriptions and
    // keywords are then not compared.
    default:  // the folder trees keep a bookmark's title and URL only
        return { none, none };
    }
}

// A field survives two conversions if both stores keep it. For a bookmark through Netscape and
// Firefox, description is true and false, so it is dropped, as is the visit date; the added date,
// the modified date and the keyword are left to compare.
Kept Both(const Kept& a, const Kept& b)
{
    return { a.description && b.description, a.added && b.added, a.visited && b.visited,
        a.modified && b.modified, a.keyword && b.keyword };
}

// The folders a browser's store always has at its top, which a conversion
// into that browser wraps around what it carries.
bool IsBrowserRoot(const std::string& title)
{
    // The comparison is exact and minds the case, which is why Firefox's "Other Bookmarks" and
    // Chromium's "Other bookmarks" both stand in the list.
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
    // The folders around the current record, outermost first, with their levels as stored, before
    // any dropped folder is discounted.
    std::vector<std::pair<uint32, bool>> open;  // level, dropped
    for (const Bookmark* record : records) {
        // Records come as a flat list in which a folder is followed by its contents, so a record
        // at the same or a lower level closes the folders before it. What stays on the stack is
        // the record's own ancestors.
        while (!open.empty() && open.back().first >= record->level)
            open.pop_back();
        // Each dropped ancestor brings the record up one level. With "Bookmarks Menu" at 0
        // dropped, a folder stored at 1 is shown at 0 and a bookmark in it stored at 2 is shown at
        // 1.
        uint32 dropped = 0;
        for (const auto& [level, gone] : open)
            dropped += gone ? 1 : 0;
        const uint32 level = record->level - dropped;
        const std::string title = record->title;
        // The level tested is the reduced one, so a browser folder directly inside a dropped one
        // goes as well. Firefox's menu kept in Chromium's "Other bookmarks" is stored at 1, counts
        // as 0 once its parent is dropped, and is dropped in turn. Deeper down, a folder with such
        // a title is the user's own and stays.
        const bool drop = unwrapRoots && record->isDir && level == 0 && IsBrowserRoot(title);
        // A folder is pushed before the skip below, since a dropped one must still be counted when
        // its contents are brought up.
        if (record->isDir)
            open.emplace_back(record->level, drop);
        if (drop)
            continue;
        std::string line(2 * level, ' ');
        line += (record->isDir ? "D " : "B ") + title;
        if (!record->isDir)
            line += " <" + std::string(record->url) + ">";
        const Kept& k = record->isDir ? kept.folder : kept.bookmark;
        // The five pairs, the five names below and the loop's bound of 5 go together; a sixth
        // field needs a change in each.
        const std::pair<bool, const char*> extras[] = { { k.description, record->extra1 },
            { k.added, record->extra2 }, { k.visited, record->extra3 },
            { k.modified, record->extra4 }, { k.keyword, record->extra5 } };
        const char* names[] = { " d=", " a=", " v=", " m=", " k=" };
        for (size_t i = 0; i < 5; i++) {
            // An empty field leaves no mark in the line, so a value that is lost shows as a
            // missing part, such as "k=bt" gone from the end, and not as an empty one.
            if (extras[i].first && extras[i].second[0] != '\0')
                line += names[i] + std::string(extras[i].second);
        }
        // Selection is shown whatever `kept` says, so a record that comes back unticked fails any
        // comparison with a ticked one.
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
        // The override replaces the fixture's own SetUp, so that one is called here, and first,
        // before this suite asks for the attributes its folder trees are stored in.
        EngineTest::SetUp();
        RequireUserAttributes();
    }

    // A new location of the store, in the shape a user chooses it.
    std::string NewLocation(int32 code, const std::string& name)
    {
        const std::string folder = At(name);
        // The folder is made for every kind of store, but the HTML, Opera and XBEL files below are
        // only named, not created: the first export has to create them.
        MakeDir(name);
        switch (code) {
        case BROWSER_NETSCAPE:
            return folder + "/bookmarks.html";
        case BROWSER_OPERA:
            return folder + "/bookmarks.adr";
        case BROWSER_XBEL:
            return folder + "/bookmarks.xml";
        case BROWSER_FIREFOX:
            // Firefox's case alone prepares a store ahead of the export: the profile gets an empty
            // places database, which the export then fills.
            MakeEmptyPlaces(folder);
            return folder;
        default:  // a folder tree, or a Chromium profile folder
            return folder;
        }
    }

    // Reads a store into an emptied record list, so what the list holds afterwards came from this
    // store. The records stay there, and a following Export writes them on; the conversions from
    // one store to the next rest on that.
    bool Import(int32 code, const std::string& location, std::string* trace = nullptr)
    {
        ClearRecords();
        std::unique_ptr<ImportExportHandler> handler = make_store_handler(code);
        // The last argument asks for no normalizing, so the handler is given the location as the
        // test spelled it.
        BPath path(location.c_str(), nullptr, false);
        // Standard output is captured while this object lives, which keeps the handler's "Adding
        // ..." lines out of the test's own output and lets a test compare them through `trace`.
        CapturedStdout out;
        const bool imported = handler->Import(&path);
        if (trace != nullptr)
            *trace = out.Take();
        return imported;
    }

    // Writes the current records and does not clear them first, unlike Import. A handler is made
    // anew for each call, so no state of one carries over from an import to an export.
    bool Export(int32 code, const std::string& location)
    {
        std::unique_ptr<ImportExportHandler> handler = make_store_handler(code);
        BPath path(location.c_str(), nullptr, false);
        CapturedStdout out;
        return handler->Export(&path);
    }

    // Mostly streamed after an assertion, where it is evaluated on failure alone and then shows
    // what the user would have been told.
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
        auto add = [](const char* title, const char* url, bool isDir, uint32 level,
                       const char* description, const char* keyword) {
            // The extras go in the order description, added, visited, modified, keyword. The three
            // dates differ from one another so that a store which mixes two of them up is caught.
            const RecordExtras extras { description, "1100000000", "1200000000", "1300000000",
                keyword };
            if (isDir)
                BookHandler->AddFolder(title, level, extras);
            else
                BookHandler->AddBookmark(url, title, level, extras);
        };
        // Depth is given by level alone: Alpha at 0 holds Beta and Gamma at 1, Gamma holds Delta
        // at 2, and Epsilon's return to 0 closes both folders.
        add("Alpha", "", true, 0, "A folder", "");
        // The title and the URL carry characters that HTML and XML must escape, and the title a
        // letter outside ASCII, so missing or doubled escaping shows as a changed line.
        add("Beta & <Café>", "https://beta.example/?a=1&b=2", false, 1, "About beta", "bt");
        add("Gamma", "", true, 1, "", "");
        add("Delta", "http://delta.example/deep/path", false, 2, "", "dl");
        add("Epsilon", "http://epsilon.example/", false, 0, "Top", "");
        // Nothing follows Zeta, so it is a folder without contents; a store that writes folders
        // merely as the parents of bookmarks would lose it.
        add("Zeta", "", true, 0, "Empty", "");
    }
};

TEST_F(FileStores, ATreeGoesThroughEveryPairOfStoresLosingOnlyWhatAStoreCannotHold)
{
    const std::vector<const Store*> stores = offered_stores();
    // A store added to the offered ones fails here first. Without this check it would quietly take
    // the default branches of KeepsOf and NewLocation. The 64 at the end is this 8 times 8.
    ASSERT_EQ(stores.size(), 8u);
    int pair = 0;
    for (const Store* from : stores) {
        for (const Store* to : stores) {
            SCOPED_TRACE(std::string(from->label) + " then " + to->label);
            pair++;
            ClearRecords();
            AddTree();
            // The pair's number keeps the locations apart, as "pair10a" and "pair10b" for the
            // tenth. An export merges into a store that is there already, so a shared location
            // would mix in an earlier pair's records.
            const std::string first = NewLocation(from->code, "pair" + std::to_string(pair) + "a");
            const std::string second = NewLocation(to->code, "pair" + std::to_string(pair) + "b");
            const StoreKeeps keptFirst = KeepsOf(from->code);
            // The second read is held to what both stores keep, for bookmarks and folders
            // separately, since a field lost in the first store cannot come back in the second.
            const StoreKeeps keptBoth { Both(keptFirst.bookmark, KeepsOf(to->code).bookmark),
                Both(keptFirst.folder, KeepsOf(to->code).folder) };

            // Exported and read back: the tree, as far as the store keeps it.
            const Lines once = Outline(Records(), keptFirst, false);
            ASSERT_TRUE(Export(from->code, first)) << testing::PrintToString(AlertLines());
            ASSERT_TRUE(Import(from->code, first)) << testing::PrintToString(AlertLines());
            EXPECT_EQ(Outline(Records(), keptFirst, true), once);

            // What goes into the second store is what was just read from the first, including any
            // top folders a browser's store has added around the tree.
            ASSERT_TRUE(Export(to->code, second)) << testing::PrintToString(AlertLines());
            ASSERT_TRUE(Import(to->code, second)) << testing::PrintToString(AlertLines());
            // The outline copies the records into strings, so it has to be made before they are
            // cleared and the original tree is built again for the comparison.
            const Lines carried = Outline(Records(), keptBoth, true);
            ClearRecords();
            AddTree();
            EXPECT_EQ(carried, Outline(Records(), keptBoth, false));
            EXPECT_TRUE(fAlerts.seen.empty()) << testing::PrintToString(AlertLines());
            // Emptied after the check, so an alert is reported against the pair that raised it and
            // not against each one after it.
            fAlerts.seen.clear();
        }
    }
    EXPECT_EQ(pair, 64);
}

// Shows every field a record has, for tests that compare a store's records exactly and not merely
// as far as it can keep them.
const StoreKeeps kAll { { true, true, true, true, true }, { true, true, true, true, true } };

// The records as outline lines with the top folder each marked folder is.
Lines RootOutline(const std::vector<Bookmark*>& records)
{
    Lines lines;
    for (const Bookmark* record : records) {
        std::string line(2 * record->level, ' ');
        line += (record->isDir ? "D " : "B ") + std::string(record->title);
        // Indexed by the numeric value of BrowserRoot, so the texts must stay in the order of that
        // enum, with None first and empty. A further value in the enum needs a further text here.
        const char* marks[] = { "", " [menu]", " [toolbar]", " [other]", " [mobile]" };
        line += marks[static_cast<size_t>(record->root)];
        lines.push_back(line);
    }
    return lines;
}

// A browser's top folders go into the destination browser's like, each way,
// through a bookmark file that marks them too; what has no like in the
// destination (Firefox's menu in Chromium) is kept as a folder, and goes back.
TEST_F(FileStores, ABrowsersTopFoldersGoIntoTheDestinationBrowsersOwn)
{
    // Both expected lists hold the same four bookmarks. Chromium's has the menu inside its other
    // bookmarks, ahead of the item there, and the menu keeps its mark, which is how the next step
    // into Firefox puts it back at the top.
    const Lines firefox { "D Bookmarks Menu [menu]", "  B Menu item",
        "D Bookmarks Toolbar [toolbar]", "  B Bar item", "D Other Bookmarks [other]",
        "  B Other item", "D Mobile Bookmarks [mobile]", "  B Phone item" };
    const Lines chromium { "D Bookmarks bar [toolbar]", "  B Bar item", "D Other bookmarks [other]",
        "  D Bookmarks Menu [menu]", "    B Menu item", "  B Other item",
        "D Mobile bookmarks [mobile]", "  B Phone item" };
    // The steps are a chain: each one exports what the step before it read, so their order matters
    // and a step cannot be moved or removed alone. The mobile folder shows it: once it has passed
    // through the bookmark file unmarked, Chromium takes it as a plain folder inside the other
    // bookmarks, next to its own empty "Mobile bookmarks".
    const struct {
        int32 code;
        Lines read;
    } steps[] = {
        { BROWSER_FIREFOX, firefox },
        { BROWSER_CHROMIUM, chromium },
        { BROWSER_FIREFOX, firefox },
        // The file marks the toolbar, the other bookmarks and the menu; it has
        // no mark for the mobile bookmarks, which then go by their title.
        { BROWSER_NETSCAPE,
            { "D Bookmarks Menu [menu]", "  B Menu item", "D Bookmarks Toolbar [toolbar]",
                "  B Bar item", "D Other Bookmarks [other]", "  B Other item", "D Mobile Bookmarks",
                "  B Phone item" } },
        { BROWSER_CHROMIUM,
            { "D Bookmarks bar [toolbar]", "  B Bar item", "D Other bookmarks [other]",
                "  D Bookmarks Menu [menu]", "    B Menu item", "  B Other item",
                "  D Mobile Bookmarks", "    B Phone item", "D Mobile bookmarks [mobile]" } },
        // Only the file's top list is marked: the menu inside the other
        // bookmarks is a folder there.
        { BROWSER_NETSCAPE,
            { "D Bookmarks bar [toolbar]", "  B Bar item", "D Other bookmarks [other]",
                "  D Bookmarks Menu", "    B Menu item", "  B Other item", "  D Mobile Bookmarks",
                "    B Phone item", "D Mobile bookmarks" } },
    };
    auto add = [](const char* title, uint32 level, BrowserRoot root = BrowserRoot::None) {
        if (root != BrowserRoot::None)
            BookHandler->AddFolder(title, level, {}, root);
        else
            BookHandler->AddBookmark(
                "https://" + std::string(title, 3) + ".example/", title, level);
    };
    add("Bookmarks Menu", 0, BrowserRoot::Menu);
    add("Menu item", 1);
    add("Bookmarks Toolbar", 0, BrowserRoot::Toolbar);
    add("Bar item", 1);
    add("Other Bookmarks", 0, BrowserRoot::Other);
    add("Other item", 1);
    add("Mobile Bookmarks", 0, BrowserRoot::Mobile);
    add("Phone item", 1);
    for (size_t i = 0; i < std::size(steps); i++) {
        SCOPED_TRACE(
            "step " + std::to_string(i + 1) + ", into " + find_store(steps[i].code)->label);
        // A fresh location for each step, even where a browser comes up twice, so that a step
        // shows a conversion and not a merge with an earlier one.
        const std::string location = NewLocation(steps[i].code, "roots" + std::to_string(i));
        ASSERT_TRUE(Export(steps[i].code, location)) << testing::PrintToString(AlertLines());
        ASSERT_TRUE(Import(steps[i].code, location)) << testing::PrintToString(AlertLines());
        // A mismatch does not end the loop, but the later steps then start from the wrong records.
        // The first failing step is the one to look at.
        EXPECT_EQ(RootOutline(Records()), steps[i].read);
    }
    EXPECT_TRUE(fAlerts.seen.empty()) << testing::PrintToString(AlertLines());
}

// A bookmark file as Firefox exports it: its marked toolbar goes into either
// browser's, its unmarked top list where each browser's import puts it.
TEST_F(FileStores, AFirefoxBookmarkFileGoesIntoEachBrowsersTopFolders)
{
    const std::string html = std::string(GLEANFOLD_NETSCAPE_FIXTURES) + "/firefox.html";
    // The file's unmarked entries as they stand at its top, outside any browser folder. The
    // expected lists below are built from them.
    const Lines menu { "B Search & find", "D Reading", "  B A paper on caf\xc3\xa9s",
        "  B Recent Tags" };
    // Two more spaces are one more level in an outline, so this gives the lines as they look
    // inside a top folder.
    auto within = [](const Lines& lines) {
        Lines inside;
        for (const std::string& line : lines)
            inside.push_back("  " + line);
        return inside;
    };
    // Chromium puts the unmarked entries into its other bookmarks, and its mobile folder is listed
    // although nothing went into it.
    Lines chromium { "D Bookmarks bar [toolbar]", "  B Bookmarklet", "D Other bookmarks [other]" };
    for (const std::string& line : within(menu))
        chromium.push_back(line);
    chromium.push_back("D Mobile bookmarks [mobile]");
    // Firefox puts the same entries into its menu. Its other bookmarks are listed while empty, but
    // an empty mobile folder is not, which is why no such line is expected.
    Lines firefox { "D Bookmarks Menu [menu]" };
    for (const std::string& line : within(menu))
        firefox.push_back(line);
    firefox.insert(firefox.end(),
        { "D Bookmarks Toolbar [toolbar]", "  B Bookmarklet", "D Other Bookmarks [other]" });
    const struct {
        int32 code;
        Lines read;
    } destinations[] = { { BROWSER_CHROMIUM, chromium }, { BROWSER_FIREFOX, firefox } };
    for (const auto& to : destinations) {
        SCOPED_TRACE(find_store(to.code)->label);
        // The file is read again for each destination, since the import at the end of the loop
        // leaves that destination's records in the list.
        ASSERT_TRUE(Import(BROWSER_NETSCAPE, html));
        // Checks the starting point: the four unmarked lines come first, at 0 to 3, so the toolbar
        // is at 4 and must already carry its mark from the file.
        ASSERT_EQ(RootOutline(Records())[4], "D Bookmarks Toolbar [toolbar]");
        const std::string location
            = NewLocation(to.code, std::string("from-html-") + find_store(to.code)->label);
        ASSERT_TRUE(Export(to.code, location)) << testing::PrintToString(AlertLines());
        ASSERT_TRUE(Import(to.code, location)) << testing::PrintToString(AlertLines());
        EXPECT_EQ(RootOutline(Records()), to.read);
    }
}

// Into a store that has its top folders already, a marked folder merges into
// the one of its mark whatever the titles, beside what it held.
TEST_F(FileStores, ATopFolderMergesIntoTheDestinationsOwnWhateverItsTitle)
{
    const std::string html = std::string(GLEANFOLD_NETSCAPE_FIXTURES) + "/chrome.html";
    const std::string file = At("merge/bookmarks.html");
    MakeDir("merge");
    // The fixture is copied into the scratch tree because the export below writes into the file it
    // is given.
    MakeFile("merge/bookmarks.html", read_file(html));
    // The record's title is Firefox's while the file calls its toolbar "Bookmarks bar". A merge by
    // title would leave two folders; the mark has to bring them together.
    BookHandler->AddFolder("Bookmarks Toolbar", 0, {}, BrowserRoot::Toolbar);
    BookHandler->AddBookmark("https://new.example/", "New on the bar", 1);
    ASSERT_TRUE(Export(BROWSER_NETSCAPE, file));
    ASSERT_TRUE(Import(BROWSER_NETSCAPE, file));
    // The file's title wins, what the bar held keeps its place, and the new bookmark is added
    // after it.
    EXPECT_EQ(RootOutline(Records()),
        (Lines { "D Bookmarks bar [toolbar]", "  B Mail", "  D Work", "    B Wiki",
            "  B New on the bar", "D Other bookmarks", "  B News" }));

    // A menu of another title (a file's, in the user's language) goes into
    // Chromium under the title that brings it back into Firefox's menu.
    ClearRecords();
    BookHandler->AddFolder("Lesezeichen-Men\xc3\xbc", 0, {}, BrowserRoot::Menu);
    BookHandler->AddBookmark("https://menu.example/", "Menu item", 1);
    const std::string chromium = NewLocation(BROWSER_CHROMIUM, "menu-chromium");
    ASSERT_TRUE(Export(BROWSER_CHROMIUM, chromium));
    ASSERT_TRUE(Import(BROWSER_CHROMIUM, chromium));
    // The German title is gone: inside Chromium the folder bears Firefox's English title, and it
    // is read back with the menu mark.
    EXPECT_EQ(RootOutline(Records()),
        (Lines { "D Bookmarks bar [toolbar]", "D Other bookmarks [other]",
            "  D Bookmarks Menu [menu]", "    B Menu item", "D Mobile bookmarks [mobile]" }));
    // Exports the records just read from Chromium, with the menu one level down, and expects it at
    // the top again.
    const std::string firefox = NewLocation(BROWSER_FIREFOX, "menu-firefox");
    ASSERT_TRUE(Export(BROWSER_FIREFOX, firefox));
    ASSERT_TRUE(Import(BROWSER_FIREFOX, firefox));
    EXPECT_EQ(RootOutline(Records()),
        (Lines { "D Bookmarks Menu [menu]", "  B Menu item", "D Bookmarks Toolbar [toolbar]",
            "D Other Bookmarks [other]" }));
    EXPECT_TRUE(fAlerts.seen.empty()) << testing::PrintToString(AlertLines());
}

TEST_F(FileStores, AnOperaHotlistIsReadToItsRecordsWithItsTrashUntickedAndLeftOutOfAnExport)
{
    MakeDir("opera");
    // A line with a lone "-" closes the folder before it, so Wiki lies in Personal, Old in Trash,
    // and Top at the top. Personal has a CREATED line and no VISITED, and Trash neither, so their
    // lines below show just what the file gave.
    MakeFile("opera/opera6.adr",
        "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n"
        "#FOLDER\n\tID=1\n\tNAME=Personal\n\tCREATED=1000000000\n\tDESCRIPTION=Mine\n"
        "\tON PERSONALBAR=YES\n\tPERSONALBAR_POS=0\n\n"
        "#URL\n\tID=2\n\tNAME=Wiki\n\tURL=http://wiki.example/\n\tCREATED=1000000001\n"
        "\tVISITED=1000000002\n\tSHORT NAME=w\n\n"
        "#SEPARATOR\n\n-\n\n"
        "#FOLDER\n\tID=3\n\tNAME=Trash\n\tTRASH FOLDER=YES\n\n"
        "#URL\n\tID=4\n\tNAME=Old\n\tURL=http://old.example/\n\n-\n\n"
        "#URL\n\tID=5\n\tNAME=Top\n\tURL=http://top.example/\n\n");
    std::string trace;
    ASSERT_TRUE(Import(BROWSER_OPERA, At("opera/opera6.adr"), &trace));
    // The trash and its content are read, not skipped, but arrive unticked. Old is unticked along
    // with its folder although its own entry says nothing of trash.
    EXPECT_EQ(Outline(Records(), kAll, false),
        (Lines { "D Personal d=Mine a=1000000000",
            "  B Wiki <http://wiki.example/> a=1000000001 v=1000000002 k=w", "D Trash (unticked)",
            "  B Old <http://old.example/> (unticked)", "B Top <http://top.example/>" }));
    // The trace has one line a record in the order of the file, each with its path from the top,
    // and the unticked ones are named as well.
    EXPECT_EQ(trace,
        "Adding Opera-Bookmark Personal\nAdding Opera-Bookmark Personal/Wiki\n"
        "Adding Opera-Bookmark Trash\nAdding Opera-Bookmark Trash/Old\n"
        "Adding Opera-Bookmark Top\n");

    const std::string copy = At("opera/bookmarks.adr");
    ASSERT_TRUE(Export(BROWSER_OPERA, copy));
    // What the final page counts: the three ticked records written, the trash not tried.
    const ExportTally& written = BookHandler->ExportCounts();
    // The tally is indexed by ExportKind and counts folders apart from bookmarks: Personal is the
    // one folder, Wiki and Top the two bookmarks. Old is not in NotWritten either.
    EXPECT_EQ(written.folders[static_cast<size_t>(ExportKind::Written)], 1);
    EXPECT_EQ(written.bookmarks[static_cast<size_t>(ExportKind::Written)], 2);
    EXPECT_EQ(written.bookmarks[static_cast<size_t>(ExportKind::NotWritten)], 0);
    ASSERT_TRUE(Import(BROWSER_OPERA, copy));
    // The same outline as before without the two unticked lines, which shows that unticked records
    // do not reach the file.
    EXPECT_EQ(Outline(Records(), kAll, false),
        (Lines { "D Personal d=Mine a=1000000000",
            "  B Wiki <http://wiki.example/> a=1000000001 v=1000000002 k=w",
            "B Top <http://top.example/>" }));
    EXPECT_TRUE(fAlerts.seen.empty()) << testing::PrintToString(AlertLines());
}

TEST_F(FileStores, AnXbelFileIsReadToItsRecordsWithItsAliasAsTheBookmarkItNames)
{
    MakeDir("kde");
    // The dates are ISO times in UTC and are read as seconds since 1970: 2001-09-09T01:46:40Z is
    // 1000000000, and the three of the bookmark follow at one second each. The alias has no data
    // but the id it refers to.
    MakeFile("kde/bookmarks.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xbel>\n"
        "<xbel xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\">\n"
        " <folder folded=\"no\" added=\"2001-09-09T01:46:40Z\">\n  <title>KDE</title>\n"
        "  <desc>Desktop</desc>\n"
        "  <bookmark id=\"b1\" href=\"https://kde.org/\" added=\"2001-09-09T01:46:41Z\" "
        "visited=\"2001-09-09T01:46:42Z\" modified=\"2001-09-09T01:46:43Z\">\n"
        "   <title>KDE home</title>\n"
        "   <info><metadata owner=\"http://freedesktop.org\"><bookmark:icon name=\"kde\"/>"
        "</metadata></info>\n  </bookmark>\n  <separator/>\n </folder>\n"
        " <alias ref=\"b1\"/>\n</xbel>\n");
    std::string trace;
    ASSERT_TRUE(Import(BROWSER_XBEL, At("kde/bookmarks.xml"), &trace));
    // The alias becomes a full bookmark at the top level, with the title, URL and dates of the one
    // it names. The separator leaves no record.
    const Lines read { "D KDE d=Desktop a=1000000000",
        "  B KDE home <https://kde.org/> a=1000000001 v=1000000002 m=1000000003",
        "B KDE home <https://kde.org/> a=1000000001 v=1000000002 m=1000000003" };
    EXPECT_EQ(Outline(Records(), kAll, false), read);
    EXPECT_EQ(trace,
        "Adding XBEL-Bookmark KDE\nAdding XBEL-Bookmark KDE/KDE home\n"
        "Adding XBEL-Bookmark KDE home\n");

    // Exported into the file it came from: every entry is there already.
    const std::string before = read_file(At("kde/bookmarks.xml"));
    ASSERT_TRUE(Export(BROWSER_XBEL, At("kde/bookmarks.xml")));
    ASSERT_TRUE(Import(BROWSER_XBEL, At("kde/bookmarks.xml")));
    // Three lines again and not six: entries that are there already are matched, the one behind
    // the alias included, and not added a second time.
    EXPECT_EQ(Outline(Records(), kAll, false), read);
    // The icon element is nothing a record holds, so it can be in the file after the export only
    // if the existing document was edited and not written afresh from the records.
    EXPECT_NE(
        read_file(At("kde/bookmarks.xml")).find("<bookmark:icon name=\"kde\""), std::string::npos)
        << "KDE's metadata is kept as it was";
    EXPECT_TRUE(fAlerts.seen.empty()) << testing::PrintToString(AlertLines());
}

TEST_F(FileStores, AWebPositiveFolderIsReadWithItsBookmarkBarAndWrittenForWebPositive)
{
    // As Haiku lays it out: the type a MIME string, the texts plain strings.
    const std::string store = At("WebPositive/Bookmarks");
    MakeDir("WebPositive/Bookmarks/Bookmark bar");
    auto bookmark = [](const std::string& path, const std::string& url, const std::string& title) {
        // The file itself stays empty; the type, URL and title are held in its attributes.
        write_file(path, "");
        // The s suffix makes a std::string that includes the written \0. From a plain literal the
        // conversion would stop at the zero byte, and the attribute would lack the terminator that
        // belongs to its value.
        set_xattr(path, "haiku.BEOS:TYPE",
            typed_value(B_MIME_STRING_TYPE, "application/x-vnd.Be-bookmark\0"s));
        set_xattr(path, "haiku.META:url", typed_value(B_STRING_TYPE, url + '\0'));
        set_xattr(path, "haiku.META:title", typed_value(B_STRING_TYPE, title + '\0'));
    };
    // The file is named "Haiku" but titled "Haiku Project", so the title expected below can come
    // from the attribute alone.
    bookmark(store + "/Bookmark bar/Haiku", "https://www.haiku-os.org/", "Haiku Project");
    bookmark(store + "/Search", "https://search.example/", "Search");
    ASSERT_TRUE(Import(BROWSER_WEBPOSITIVE, store));
    EXPECT_EQ(Outline(Records(), kAll, false),
        (Lines { "D Bookmark bar", "  B Haiku Project <https://www.haiku-os.org/>",
            "B Search <https://search.example/>" }));

    const std::string copy = At("copy");
    MakeDir("copy");
    ASSERT_TRUE(Export(BROWSER_WEBPOSITIVE, copy));
    // The export names the file after the title, so the copy is not called "Haiku" as the original
    // was.
    const std::string written = copy + "/Bookmark bar/Haiku Project";
    // The original files were given no preferred application, so this attribute must have been
    // added by the export.
    EXPECT_EQ(get_xattr(written, "haiku.BEOS:PREF_APP"),
        typed_value(B_MIME_STRING_TYPE, "application/x-vnd.Haiku-WebPositive\0"s));
    EXPECT_EQ(get_xattr(written, "haiku.BEOS:TYPE"),
        typed_value(B_MIME_STRING_TYPE, "application/x-vnd.Be-bookmark\0"s));
    EXPECT_EQ(get_xattr(written, "haiku.META:url"),
        typed_value(B_STRING_TYPE, "https://www.haiku-os.org/\0"s));
    EXPECT_EQ(
        get_xattr(written, "haiku.META:title"), typed_value(B_STRING_TYPE, "Haiku Project\0"s));
    EXPECT_TRUE(fAlerts.seen.empty()) << testing::PrintToString(AlertLines());
}

// Holds a Firefox profile's .parentlock as a running Firefox does, from
// another process (a lock of this one would not show to its own check).
class FirefoxLockHolder {
public:
    explicit FirefoxLockHolder(const std::string& profile)
    {
        int ready[2];
        // When no pipe can be made, no child is started: fChild stays -1, the destructor has
        // nothing to end, and Held() is false.
        if (pipe(ready) != 0)
            return;
        const std::string lock = profile + "/.parentlock";
        // The child takes the lock and reports through the pipe, and the constructor waits for
        // that report. Once it returns, the lock is either held or known to have failed, with no
        // race against the test.
        fChild = fork();
        if (fChild == 0) {
            const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0644);
            // The braces zero the start and the length as well, and a length of zero means up to
            // the end of the file, so the whole file is locked.
            struct flock hold { };
            hold.l_type = F_WRLCK;
            hold.l_whence = SEEK_SET;
            // F_SETLK does not wait: if someone else holds the lock, the child answers 'n' at
            // once.
            const char held = fd >= 0 && fcntl(fd, F_SETLK, &hold) == 0 ? 'y' : 'n';
            if (write(ready[1], &held, 1) != 1)
                _exit(1);
            // A record lock ends with the process that holds it, so the child has to stay alive,
            // asleep, until the destructor kills it.
            for (;;)
                pause();
        }
        char held = 'n';
        // The fork is tested before the read, since without a child nothing would ever be written
        // into the pipe.
        if (fChild > 0 && read(ready[0], &held, 1) == 1)
            fHeld = held == 'y';
        close(ready[0]);
        close(ready[1]);
    }
    ~FirefoxLockHolder()
    {
        if (fChild > 0) {
            // The child sleeps in an endless loop and never leaves by itself. Waiting for it
            // afterwards leaves no zombie and makes sure that the lock is gone when the destructor
            // returns.
            kill(fChild, SIGKILL);
            waitpid(fChild, nullptr, 0);
        }
    }
    bool Held() const { return fHeld; }

private:
    pid_t fChild = -1;
    bool fHeld = false;
};

TEST_F(FileStores, ABrowserRunningOnTheProfileIsToldOnceAndNothingIsWritten)
{
    for (const int32 code : { BROWSER_FIREFOX, BROWSER_CHROMIUM }) {
        SCOPED_TRACE(find_store(code)->label);
        ClearRecords();
        AddTree();
        // The code in the path gives each browser a parent folder of its own, which Chromium's
        // lock needs below, as it lies beside the profile and not in it.
        const std::string profile = NewLocation(code, std::to_string(code) + "/profile");
        // A first export with no browser running fills the store, so there is real content to
        // compare with after the refused one.
        ASSERT_TRUE(Export(code, profile));
        const std::string file
            = profile + (code == BROWSER_FIREFOX ? "/places.sqlite" : "/Bookmarks");
        const std::string before = read_file(file);
        ASSERT_FALSE(before.empty());
        // A record the store does not have yet. Without it, an unchanged file might just mean that
        // there was nothing to write.
        Add("New", "http://new.example/", false, 0);

        // Declared outside the branch so that the lock is held until the end of this round,
        // through both the refused export and the import after it.
        std::unique_ptr<FirefoxLockHolder> firefox;
        if (code == BROWSER_FIREFOX) {
            firefox = std::make_unique<FirefoxLockHolder>(profile);
            ASSERT_TRUE(firefox->Held());
        } else {
            // The buffer is zeroed and its last byte is not offered to gethostname, so the name is
            // terminated even if it had to be cut.
            char host[256] = {};
            gethostname(host, sizeof host - 1);
            // The browser's folder holds the lock; here the profile's parent.
            MakeLink(std::to_string(code) + "/SingletonLock",
                std::string(host) + "-" + std::to_string(getpid()));
        }
        // The setup may not count: the single alert asked for below has to come from the refused
        // export.
        fAlerts.seen.clear();
        EXPECT_FALSE(Export(code, profile));
        ASSERT_EQ(fAlerts.seen.size(), 1u) << testing::PrintToString(AlertLines());
        EXPECT_EQ(fAlerts.seen[0].kind, AlertKind::Error);
        EXPECT_NE(fAlerts.seen[0].text.find("Quit"), std::string::npos) << fAlerts.seen[0].text;
        EXPECT_EQ(read_file(file), before);
        // No backup either, so Chromium's export was refused before it began to prepare a write.
        EXPECT_FALSE(exists(profile + "/Bookmarks.bak"));

        // Read all the same: a running browser's store is read, never changed.
        fAlerts.seen.clear();
        EXPECT_TRUE(Import(code, profile));
        EXPECT_TRUE(fAlerts.seen.empty()) << testing::PrintToString(AlertLines());
    }
}

TEST_F(FileStores, BookmarksChromiumWouldDropAreToldNotLostUnseen)
{
    const std::string profile = NewLocation(BROWSER_CHROMIUM, "drop/Default");
    // One bookmark that Chromium keeps and two without a scheme, so the alert has a count above
    // one and a first one to name.
    Add("Kept", "https://kept.example/", false, 0);
    Add("No scheme", "www.example.com/page", false, 0);
    Add("Also none", "relative/path", false, 0);
    ASSERT_TRUE(Export(BROWSER_CHROMIUM, profile));
    // The export still succeeds, and a single alert of kind INFO covers both bookmarks: it gives
    // their number, the file, and the title and URL of the first.
    ASSERT_EQ(AlertLines(),
        Lines { "INFO: 2 bookmarks were not written into " + profile
            + "/Bookmarks: their URLs have no scheme, and Chromium would drop them. The first is "
              "\"No scheme\" (www.example.com/page)." });
    ASSERT_TRUE(Import(BROWSER_CHROMIUM, profile));
    // Chromium's own top folders are unwrapped, the empty ones too, which leaves the one bookmark
    // as the single line.
    EXPECT_EQ(Outline(Records(), KeepsOf(0), true), Lines { "B Kept <https://kept.example/>" });
}

TEST_F(FileStores, AFileThatIsNoStoreIsRefusedWithOneAlertAndNeverTouched)
{
    // The file and the location differ where a folder is chosen: Firefox is tried with the profile
    // folder and with the database itself, Chromium with its profile folder. The alert must name
    // the file in either case.
    struct Case {
        int32 code;
        std::string file;      // below the scratch tree
        std::string location;  // what is chosen, below the scratch tree
    };
    const Case cases[] = {
        { BROWSER_OPERA, "o/bookmarks.adr", "o/bookmarks.adr" },
        { BROWSER_XBEL, "x/bookmarks.xml", "x/bookmarks.xml" },
        { BROWSER_FIREFOX, "f/places.sqlite", "f" },
        { BROWSER_FIREFOX, "g/places.sqlite", "g/places.sqlite" },
        { BROWSER_CHROMIUM, "c/Default/Bookmarks", "c/Default" },
    };
    const std::string text = "<html><body>Not a store, but a page.</body></html>\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        MakeDir(std::filesystem::path(c.file).parent_path());
        MakeFile(c.file, text);
        fAlerts.seen.clear();
        EXPECT_FALSE(Import(c.code, At(c.location)));
        // A refused import leaves no partial records behind.
        EXPECT_TRUE(Records().empty());
        ASSERT_EQ(fAlerts.seen.size(), 1u) << testing::PrintToString(AlertLines());
        EXPECT_NE(fAlerts.seen[0].text.find(At(c.file)), std::string::npos) << fAlerts.seen[0].text;

        // Import has emptied the list, so records are needed for the export to have something it
        // could write, and could fail to write.
        AddTree();
        fAlerts.seen.clear();
        EXPECT_FALSE(Export(c.code, At(c.location)));
        // The bookmarks must be counted as failed and none as written, so that the tally agrees
        // with the alert.
        EXPECT_EQ(
            BookHandler->ExportCounts().bookmarks[static_cast<size_t>(ExportKind::Written)], 0);
        EXPECT_GT(
            BookHandler->ExportCounts().bookmarks[static_cast<size_t>(ExportKind::Failed)], 0);
        ASSERT_EQ(fAlerts.seen.size(), 1u) << testing::PrintToString(AlertLines());
        EXPECT_NE(fAlerts.seen[0].text.find(At(c.file)), std::string::npos) << fAlerts.seen[0].text;
        // Compared byte for byte with what was put there, after both an import and an export have
        // been refused.
        EXPECT_EQ(read_file(At(c.file)), text);
        ClearRecords();
    }
}

}  // namespace
