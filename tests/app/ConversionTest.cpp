// Whole conversions, driven only through the application's messages and
// clicks in the selection list, compared entry by entry with what is expected.
#include <BookmarkItem.h>
#include <Browsers.h>

#include "WizardFixture.h"

using namespace wizard_test;

namespace {

class Conversion : public WizardTest { };

TEST_F(Conversion, ExplorerToNetPositiveWritesTheCheckedEntries)
{
    const std::string source = ScratchPath("favorites");
    const std::string destination = ScratchPath("bookmarks");
    MakeFolder(source + "/News/Old");
    MakeFolder(source + "/Tools");
    MakeFolder(destination);
    MakeExplorerBookmark(source + "/Search.url", "http://search.example/");
    MakeExplorerBookmark(source + "/Q&A: Help.url", "http://help.example/q?a=1");
    MakeExplorerBookmark(source + "/News/Daily.url", "http://daily.example/");
    MakeExplorerBookmark(source + "/News/Weekly.url", "http://weekly.example/");
    MakeExplorerBookmark(source + "/News/Old/Archive.url", "http://archive.example/");
    MakeExplorerBookmark(source + "/Tools/Grep.url", "http://grep.example/");
    MakeExplorerBookmark(source + "/Tools/Sed.url", "http://sed.example/");

    Start();
    ImportFrom(BROWSER_EXPLORER, source, BROWSER_NETPOSITIVE, destination);
    ASSERT_EQ(Rows().size(), 10u);
    ClickCell("Weekly", kCheckColumn);
    ClickCell("Tools", kCheckColumn);
    ClickCell("Sed", kCheckColumn);  // checks Tools again, not Grep
    Send(MSG_FWD);
    ASSERT_EQ(app->Step(), 4);

    const std::vector<std::string> expected = {
        "D News",
        "D News/Old",
        "D Tools",
        "F News/Daily | title=Daily url=http://daily.example/",
        "F News/Old/Archive | title=Archive url=http://archive.example/",
        "F Q&A; Help | title=Q&A: Help url=http://help.example/q?a=1",
        "F Search | title=Search url=http://search.example/",
        "F Tools/Sed | title=Sed url=http://sed.example/",
    };
    EXPECT_EQ(DescribeTree(destination), expected);
}

TEST_F(Conversion, NetPositiveToExplorerWritesTheCheckedEntries)
{
    const std::string source = ScratchPath("netpositive");
    const std::string destination = ScratchPath("favorites");
    MakeFolder(source + "/Work");
    MakeFolder(source + "/Empty");
    MakeFolder(destination);
    MakeNetPositiveBookmark(source + "/home", "Home page", "http://home.example/");
    MakeNetPositiveBookmark(source + "/Work/wiki", "Wiki", "http://wiki.example/");
    MakeNetPositiveBookmark(source + "/Work/mail", "Mail", "http://mail.example/");
    MakeNetPositiveBookmark(source + "/Work/a-b", "a/b\\c", "http://slashes.example/");

    Start();
    ImportFrom(BROWSER_NETPOSITIVE, source, BROWSER_EXPLORER, destination);
    ASSERT_EQ(Rows().size(), 6u);
    ClickCell("Mail", kCheckColumn);
    Send(MSG_FWD);
    ASSERT_EQ(app->Step(), 4);

    const std::vector<std::string> expected = {
        "D Empty",
        "D Work",
        "F Home page.url | URL=http://home.example/",
        "F Work/Wiki.url | URL=http://wiki.example/",
        "F Work/a%b`c.url | URL=http://slashes.example/",
    };
    EXPECT_EQ(DescribeTree(destination), expected);
}

}  // namespace
