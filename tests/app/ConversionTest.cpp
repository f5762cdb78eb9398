// Whole conversions, driven only through the application's messages and
// clicks in the selection list, compared entry by entry with what is expected.
#include <BookmarkItem.h>
#include <Stores.h>

#include "WizardFixture.h"

using namespace gftest;

namespace {

// Each test lays out a source tree and a destination folder on disk, starts the wizard, picks
// browsers and locations, clicks check cells and sends MSG_FWD, then compares the destination with
// the expected tree. The source is complete before ImportFrom, because the list is filled from it.
// Rows start out checked, so the first click on a row leaves it out.
class Conversion : public WizardTest { };

TEST_F(Conversion, ExplorerToNetPositiveWritesTheCheckedEntries)
{
    const std::string source = At("favorites");
    const std::string destination = At("bookmarks");
    make_dir(source + "/News/Old");
    make_dir(source + "/Tools");
    make_dir(destination);
    write_favorite(source + "/Search.url", "http://search.example/");
    write_favorite(source + "/Q&A: Help.url", "http://help.example/q?a=1");
    write_favorite(source + "/News/Daily.url", "http://daily.example/");
    write_favorite(source + "/News/Weekly.url", "http://weekly.example/");
    write_favorite(source + "/News/Old/Archive.url", "http://archive.example/");
    write_favorite(source + "/Tools/Grep.url", "http://grep.example/");
    write_favorite(source + "/Tools/Sed.url", "http://sed.example/");

    Start();
    ImportFrom(BROWSER_EXPLORER, source, BROWSER_NETPOSITIVE, destination);
    // Three folders and seven bookmarks; a shorter list would make the clicks below meaningless.
    ASSERT_EQ(Rows().size(), 10u);
    ClickCell("Weekly", kCheckColumn);
    ClickCell("Tools", kCheckColumn);
    ClickCell("Sed", kCheckColumn);  // checks Tools again, not Grep
    Send(MSG_FWD);
    ASSERT_EQ(app->Step(), 4);

    // Weekly and Grep are missing. The colon in "Q&A: Help" becomes a semicolon in the file name
    // only; the title attribute keeps it.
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
    const std::string source = At("netpositive");
    const std::string destination = At("favorites");
    make_dir(source + "/Work");
    make_dir(source + "/Empty");
    make_dir(destination);
    write_netpositive_bookmark(source + "/home", "http://home.example/", "Home page");
    write_netpositive_bookmark(source + "/Work/wiki", "http://wiki.example/", "Wiki");
    write_netpositive_bookmark(source + "/Work/mail", "http://mail.example/", "Mail");
    // The file name differs from the title on purpose: the favorite is named after the title, with
    // "/" turned into "%" and the backslash into a backquote.
    write_netpositive_bookmark(source + "/Work/a-b", "http://slashes.example/", "a/b\\c");

    Start();
    ImportFrom(BROWSER_NETPOSITIVE, source, BROWSER_EXPLORER, destination);
    ASSERT_EQ(Rows().size(), 6u);
    // Rows go by title, so this is the file "mail".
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
