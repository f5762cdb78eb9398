// The wizard with a Netscape bookmark file at either end: the destination is
// named in a save panel, and whole conversions go both ways.
#include <algorithm>
#include <fstream>
#include <sstream>

#include <BookmarkHandler.h>
#include <BookmarkItem.h>
#include <Path.h>
#include <Stores.h>
#include <netscape/NetscapeReader.h>

#include "WizardFixture.h"

using namespace gftest;

namespace {

class NetscapeWizard : public WizardTest { };

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The file's entries: two spaces a level, "D title" or "B title <url>".
std::vector<std::string> FileOutline(const std::string& path)
{
    std::vector<NetscapeEntry> entries;
    EXPECT_TRUE(ReadNetscapeEntries(ReadBytes(path), &entries)) << path;
    std::vector<std::string> lines;
    for (const NetscapeEntry& entry : entries) {
        std::string line(2 * entry.level, ' ');
        line += entry.kind == NetscapeEntry::kFolder ? "D " + entry.title
                                                     : "B " + entry.title + " <" + entry.url + ">";
        lines.push_back(line);
    }
    return lines;
}

TEST_F(NetscapeWizard, TheDestinationFileIsNamedInASavePanel)
{
    Start();
    ChooseBrowsers(BROWSER_NETSCAPE, BROWSER_NETSCAPE);
    Send(MSG_FWD);
    Send(MSG_SRC_REQUEST);
    Send(MSG_DST_REQUEST);
    std::vector<FilePanelRequest> panels = system->Panels();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_FALSE(panels[0].save) << "the source is a file that exists: an open panel";
    EXPECT_TRUE(panels[1].save);
    EXPECT_FALSE(panels[1].directories);
    EXPECT_EQ(panels[1].saveText, "bookmarks.html");

    // A name typed for a file that does not exist yet is the destination.
    const std::string named = At("exported.html");
    ChooseDestination(named);
    EXPECT_TRUE(app->DestinationChosen());
    EXPECT_STREQ(BookHandler->destinationPath.Path(), named.c_str());
    EXPECT_TRUE(system->Alerts().empty());

    // Asked again, the panel opens beside that file and offers its name.
    Send(MSG_DST_REQUEST);
    panels = system->Panels();
    ASSERT_EQ(panels.size(), 4u);
    EXPECT_EQ(panels[3].directory, At());
    EXPECT_EQ(panels[3].saveText, "exported.html");
}

TEST_F(NetscapeWizard, ExplorerToANewBookmarkFileAndBackToExplorer)
{
    const std::string favorites = At("favorites");
    make_dir(favorites + "/News");
    make_dir(favorites + "/Tools");
    write_favorite(favorites + "/Search.url", "http://search.example/?q=1&r=2");
    write_favorite(favorites + "/News/Daily.url", "http://daily.example/");
    write_favorite(favorites + "/News/Weekly.url", "http://weekly.example/");
    write_favorite(favorites + "/Tools/Grep.url", "http://grep.example/");
    const std::string file = At("bookmarks.html");

    Start();
    ImportFrom(BROWSER_EXPLORER, favorites, BROWSER_NETSCAPE, file);
    ASSERT_EQ(Rows().size(), 6u);
    ClickCell("Weekly", kCheckColumn);
    ClickCell("Tools", kCheckColumn);
    Send(MSG_FWD);
    ASSERT_EQ(app->Step(), 4);
    EXPECT_TRUE(system->Alerts().empty());
    std::vector<std::string> written = FileOutline(file);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written,
        (std::vector<std::string> {
            "  B Daily <http://daily.example/>",
            "B Search <http://search.example/?q=1&r=2>",
            "D News",
        }));
    Stop();

    // The file the wizard wrote, read back by the wizard into a new Favorites tree.
    const std::string again = At("again");
    make_dir(again);
    Start();
    ImportFrom(BROWSER_NETSCAPE, file, BROWSER_EXPLORER, again);
    EXPECT_EQ(Rows().size(), 3u);
    Send(MSG_FWD);
    ASSERT_EQ(app->Step(), 4);
    EXPECT_EQ(DescribeTree(again),
        (std::vector<std::string> {
            "D News",
            "F News/Daily.url | URL=http://daily.example/",
            "F Search.url | URL=http://search.example/?q=1&r=2",
        }));
    EXPECT_TRUE(system->Alerts().empty());
}

TEST_F(NetscapeWizard, AFileThatOnlyItsReadingShowsToBeNoBookmarkFileGivesItsAlertAndAnEmptyList)
{
    // An entry tag in a comment passes the quick look at the choice; the parser sees none.
    const std::string page = At("page.html");
    std::ofstream(page) << "<html><body><!-- <dt> --><p>Just a page</p></body></html>\n";
    const std::string destination = At("favorites");
    make_dir(destination);

    Start();
    ImportFrom(BROWSER_NETSCAPE, page, BROWSER_EXPLORER, destination);
    EXPECT_TRUE(Rows().empty());
    const std::vector<AlertRequest> alerts = system->Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "ERROR");
    EXPECT_EQ(alerts[0].text, page + " is not a Netscape bookmark file.");
}

}  // namespace
