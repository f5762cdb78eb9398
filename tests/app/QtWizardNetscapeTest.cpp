// The real program's window under an X server with a Netscape bookmark file at
// one end: a user clicks through the pages and types the paths into the file
// dialogs, the file's name into the save dialog. The list after a Netscape
// import is saved as a screenshot (into $GLEANFOLD_SCREENSHOTS when set).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <BookmarkCLV.h>
#include <BookmarkItem.h>
#include <CLVContainerView.h>
#include <LayeredGroup.h>
#include <MBorder.h>
#include <MRadioGroup.h>
#include <MediaButtons.h>
#include <OS.h>
#include <Stores.h>
#include <UseQtWindowSystem.h>
#include <Win_Bookmarks.h>
#include <WizardViews.h>
#include <netscape/NetscapeReader.h>

#include <App_Bookmarks.h>

#include "QtWizardRun.h"
#include "WizardFixture.h"
#include "XUser.h"

namespace fs = std::filesystem;
using namespace gftest;

namespace {

// Page 2 alone is not enough: the label of the list's border must read exactly "Ready." too. The
// && skips that second read while another page shows.
bool ListReady()
{
    return Page() == 2 && ReadWindow<std::string>([](Win_Bookmarks* w) {
        return std::string(wizard_views(w).listBorder->Label());
    }) == "Ready.";
}

// Collects the titles of the rows the list counts at this moment, from top to bottom. Rows inside
// a closed folder are not among them: the import test sees five titles first and eight once both
// folders are open. The cast relies on every row being a BookmarkItem.
std::vector<std::string> ShownTitles()
{
    return ReadWindow<std::vector<std::string>>([](Win_Bookmarks* w) {
        std::vector<std::string> titles;
        for (int32 i = 0; i < wizard_views(w).bookmarkList->CountItems(); i++)
            titles.push_back(
                static_cast<BookmarkItem*>(wizard_views(w).bookmarkList->ItemAt(i))->Title());
        return titles;
    });
}

std::vector<std::string> FileOutline(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::vector<NetscapeEntry> entries;
    // EXPECT, since ASSERT cannot be used in a function that returns a value. After a failed read
    // the outline is built from whatever entries there are.
    EXPECT_TRUE(ReadNetscapeEntries(bytes.str(), &entries)) << path;
    std::vector<std::string> lines;
    for (const NetscapeEntry& entry : entries) {
        lines.push_back(std::string(2 * entry.level, ' ')
            + (entry.kind == NetscapeEntry::kFolder ? "D " + entry.title
                                                    : "B " + entry.title + " <" + entry.url + ">"));
    }
    return lines;
}

TEST(QtWizardNetscape, AUserExportsFavoritesIntoABookmarkFileNamedInTheSaveDialog)
{
    if (!HaveXTools())
        GTEST_SKIP() << "needs an X server (DISPLAY), xdotool and ImageMagick's import";
    const std::string root = FreshStoreFolder("QtWizardNetscapeExport");
    const std::string favorites = root + "/Favorites";
    make_dir(favorites + "/Work");
    write_favorite(favorites + "/Home page.url", "http://home.example/");
    // The & in this address must come back as a plain & once the file has been written and read
    // again.
    write_favorite(favorites + "/Work/Wiki.url", "http://wiki.example/?a=1&b=2");
    const std::string file = root + "/exported.html";

    // A failed ASSERT in here leaves only the lambda: RunWizard still quits the application, and
    // the checks after it still run. They may read the file because RunWizard returns only when
    // the application has ended.
    RunWizard([&](ObservedApp* app) {
        Win_Bookmarks* window = Win_Main;
        WizardViews& views = wizard_views(window);
        ClickRadio(views.importFrom, BROWSER_EXPLORER);
        ClickRadio(views.exportTo, BROWSER_NETSCAPE);
        Click(views.forwardButton);
        ASSERT_TRUE(WaitUntil([] { return Page() == 1; }));
        TypeIntoDialog(views.sourceButton, favorites);
        // The source has to be taken before the next dialog is opened, or the second path could be
        // typed into the first dialog.
        ASSERT_TRUE(WaitUntil([&] { return app->Chosen(true); }));
        // The save dialog names a file that does not exist yet.
        TypeIntoDialog(views.destinationButton, file);
        ASSERT_TRUE(WaitUntil([&] { return app->Chosen(false); }));
        // Both paths are chosen, but the click must wait until the forward button is enabled.
        ASSERT_TRUE(WaitUntil([] {
            return ReadWindow<bool>(
                [](Win_Bookmarks* w) { return wizard_views(w).forwardButton->IsEnabled(); });
        }));
        ClickUntil(views.forwardButton, [] { return Page() == 2; });
        ASSERT_TRUE(WaitUntil(ListReady));
        Click(views.forwardButton);
        // RunWizard presses Quit as soon as the steps return, so they wait here for both the page
        // and the application's step.
        ASSERT_TRUE(WaitUntil([&] { return Page() == 3 && app->Step() == 4; }));
    });

    std::vector<std::string> written = FileOutline(file);
    // Sorting makes the check independent of the order of entries in the file. A space sorts
    // before letters, so the indented Wiki line comes first; the indent still shows its level, but
    // no longer which folder it followed.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written,
        (std::vector<std::string> {
            "  B Wiki <http://wiki.example/?a=1&b=2>",
            "B Home page <http://home.example/>",
            "D Work",
        }));
}

TEST(QtWizardNetscape, AUserImportsABookmarkFileIntoFavorites)
{
    if (!HaveXTools())
        GTEST_SKIP() << "needs an X server (DISPLAY), xdotool and ImageMagick's import";
    const std::string root = FreshStoreFolder("QtWizardNetscapeImport");
    const std::string file = root + "/bookmarks.html";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // wizard opens it. The entries cover nested folders, a folder description, an HTML entity, a
    // "place:" query and an empty title.
    std::ofstream(file)
        << "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
           "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
           "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
           "    <DT><H3 PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks bar</H3>\n    <DL><p>\n"
           "        <DT><A HREF=\"https://mail.example/\" ADD_DATE=\"1700000000\">Mail</A>\n"
           "        <DT><A HREF=\"https://wiki.example/\" ADD_DATE=\"1700000001\">Team wiki</A>\n"
           "    </DL><p>\n"
           "    <DT><H3>Reading</H3>\n    <DD>For the weekend\n    <DL><p>\n"
           "        <DT><A HREF=\"https://paper.example/\">A paper on caf&eacute;s</A>\n"
           "    </DL><p>\n"
           "    <DT><A HREF=\"https://news.example/\">News</A>\n"
           "    <DT><A HREF=\"place:sort=8&amp;maxResults=10\">Most Visited</A>\n"
           "    <DT><A HREF=\"https://example.com/a/b/?q=1\"></A>\n"
           "</DL><p>\n";
    const std::string favorites = root + "/Favorites";
    make_dir(favorites);
    const std::string shots = PictureFolder(root);

    RunWizard([&](ObservedApp* app) {
        Win_Bookmarks* window = Win_Main;
        WizardViews& views = wizard_views(window);
        ClickRadio(views.importFrom, BROWSER_NETSCAPE);
        ClickRadio(views.exportTo, BROWSER_EXPLORER);
        Click(views.forwardButton);
        ASSERT_TRUE(WaitUntil([] { return Page() == 1; }));
        TypeIntoDialog(views.sourceButton, file);
        ASSERT_TRUE(WaitUntil([&] { return app->Chosen(true); }));
        TypeIntoDialog(views.destinationButton, favorites);
        ASSERT_TRUE(WaitUntil([&] { return app->Chosen(false); }));
        ASSERT_TRUE(WaitUntil([] {
            return ReadWindow<bool>(
                [](Win_Bookmarks* w) { return wizard_views(w).forwardButton->IsEnabled(); });
        }));
        ClickUntil(views.forwardButton, [] { return Page() == 2; });
        ASSERT_TRUE(WaitUntil(ListReady));
        // A query only Firefox runs comes unticked; a bookmark without a title shows its URL.
        EXPECT_EQ(ShownTitles(),
            (std::vector<std::string> {
                "Bookmarks bar", "Reading", "News", "Most Visited", "example.com/a/b" }));
        // Ticks follow the same row order as the titles above, so the single false, in fourth
        // place, belongs to "Most Visited".
        EXPECT_EQ(ReadWindow<std::vector<bool>>([](Win_Bookmarks* w) {
            std::vector<bool> ticks;
            for (int32 i = 0; i < wizard_views(w).bookmarkList->CountItems(); i++)
                ticks.push_back(
                    static_cast<BookmarkItem*>(wizard_views(w).bookmarkList->ItemAt(i))->checked);
            return ticks;
        }),
            (std::vector<bool> { true, true, true, false, true }));

        // Open both folders by keys for the picture: a click on a title gives the list the keys.
        const std::string id = VisibleWindow("^Gleanfold$");
        ASSERT_FALSE(id.empty());
        ASSERT_TRUE(Shell("xdotool windowsize --sync " + id + " 560 470"));
        // The rectangles below must be read after the list has been laid out for the new window
        // size.
        snooze(500000);
        const BRect list = ScreenRect(ReadWindow<BView*>(
            [](Win_Bookmarks* w) -> BView* { return wizard_views(w).listContainer; }));
        const BRect first = ReadWindow<BRect>(
            [](Win_Bookmarks* w) { return wizard_views(w).bookmarkList->ItemFrame(0); });
        // The click's height comes from the list view's own top plus the middle of row 0, its x
        // from the middle of the container around the list.
        const BRect listView = ScreenRect(views.bookmarkList);
        EXPECT_TRUE(Shell("xdotool mousemove "
            + std::to_string(static_cast<int>(list.left + list.Width() / 2)) + " "
            + std::to_string(static_cast<int>(listView.top + (first.top + first.bottom) / 2))
            + " click 1"));
        snooze(300000);
        // Home selects "Bookmarks bar" and Right opens it. Three Downs then pass "Mail" and "Team
        // wiki" to reach "Reading", which Right opens; the last Home goes back to the top.
        for (const char* keys : { "Home Right", "Down Down Down Right", "Home" })
            EXPECT_TRUE(Shell(std::string("xdotool key --delay 150 ") + keys));
        // Five top rows, two in "Bookmarks bar" and one in "Reading" make eight.
        EXPECT_TRUE(WaitUntil([] { return ShownTitles().size() == 8; }));
        EXPECT_EQ(ShownTitles(),
            (std::vector<std::string> { "Bookmarks bar", "Mail", "Team wiki", "Reading",
                "A paper on cafés", "News", "Most Visited", "example.com/a/b" }));
        SaveWindowPicture(shots + "/wizard-netscape-list.png");

        Click(views.forwardButton);
        ASSERT_TRUE(WaitUntil([&] { return Page() == 3 && app->Step() == 4; }));
    });

    // The unticked "Most Visited" leaves no file. The bookmark without a title is named after its
    // shown text, with each slash turned into an underscore because a file name cannot hold one,
    // while its URL keeps the query.
    EXPECT_EQ(DescribeTree(favorites),
        (std::vector<std::string> {
            "D Bookmarks bar",
            "D Reading",
            "F Bookmarks bar/Mail.url | URL=https://mail.example/",
            "F Bookmarks bar/Team wiki.url | URL=https://wiki.example/",
            "F News.url | URL=https://news.example/",
            "F Reading/A paper on cafés.url | URL=https://paper.example/",
            "F example.com_a_b.url | URL=https://example.com/a/b/?q=1",
        }));
}

}  // namespace
