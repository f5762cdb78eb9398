#include <string>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <Browsers.h>
#include <UserHome.h>
#include <DirList.h>
#include <ImportExportHandler.h>

#include "EngineTest.h"

using namespace gftest;

namespace {

// A cut never splits a UTF-8 character; bytes that are not UTF-8 are cut
// where they stand.
TEST(Bookmark, CutsKeepWholeUtf8Characters)
{
    const std::string a52(52, 'a'), a51(51, 'a'), a50(50, 'a');
    const struct {
        std::string title;
        std::string kept;
    } cases[] = {
        { a52 + "\xc3\xa9", a52 },                    // 2-byte "é" across the cut
        { a51 + "\xe2\x82\xac", a51 },               // 3-byte "€", two bytes would fit
        { a50 + "\xf0\x9f\x94\x96", a50 },          // 4-byte emoji, three would fit
        { a51 + "\xc3\xa9x", a51 + "\xc3\xa9" },    // "é" ends right at the cut
        { a52 + "\xc3\x28", a52 + "\xc3" },          // a lead byte without its follower
        { a52 + "\xa9\xa9", a52 + "\xa9" },          // stray continuation bytes
        { a50 + "\xf8\x80\x80\x80", a50 + "\xf8\x80\x80" },  // no such lead
    };
    for (const auto& c : cases) {
        Bookmark record("", c.title.c_str(), "", "", "", "", "", false, 0);
        EXPECT_EQ(std::string(record.title), c.kept) << c.title;
    }
    // The URL field's cut follows the same rule.
    const std::string u509(509, 'u');
    Bookmark record((u509 + "\xc3\xa9").c_str(), "", "", "", "", "", "", false, 0);
    EXPECT_EQ(std::string(record.url), u509);
}

TEST(Bookmark, CutsEveryFieldByBytesToItsWidthLessOne)
{
    const std::string t60(60, 't'), t53(53, 's'), u600(600, 'u'), e20(20, 'e');
    Bookmark cut(u600.c_str(), t60.c_str(), u600.c_str(), e20.c_str(), e20.c_str(),
        e20.c_str(), t60.c_str(), false, 7);
    EXPECT_EQ(std::string(cut.url), u600.substr(0, 510));
    EXPECT_EQ(std::string(cut.title), t60.substr(0, 53));
    EXPECT_EQ(std::string(cut.extra1), u600.substr(0, 510));
    EXPECT_EQ(std::string(cut.extra2), e20.substr(0, 14));
    EXPECT_EQ(std::string(cut.extra4), e20.substr(0, 14));
    EXPECT_EQ(std::string(cut.extra5), t60.substr(0, 53));
    EXPECT_EQ(cut.level, 7u);
    EXPECT_FALSE(cut.isDir);

    Bookmark whole("", t53.c_str(), "", "", "", "", "", true, 0);
    EXPECT_EQ(std::string(whole.title), t53);
    EXPECT_TRUE(whole.isDir);
    EXPECT_TRUE(whole.IsSelected()) << "a new record is selected";
    whole.SetSelected(false);
    EXPECT_FALSE(whole.IsSelected());
}

TEST(BookmarkHandler, StartsWithExplorerToNetPositiveAndNothingSet)
{
    BookmarkHandler state;
    EXPECT_EQ(state.bookmarks.CountItems(), 0);
    EXPECT_EQ(state.bookmarks.BlockSize(), 20);
    EXPECT_EQ(state.importBrowser, BROWSER_EXPLORER);
    EXPECT_EQ(state.exportBrowser, BROWSER_NETPOSITIVE);
    EXPECT_EQ(state.urlCount, 0);
    EXPECT_EQ(state.dirCount, 0);
    EXPECT_EQ(state.sourcePath.InitCheck(), B_NO_INIT);
    EXPECT_EQ(state.destinationPath.InitCheck(), B_NO_INIT);
    // The platform's home folder is the user's home directory on Linux.
    const std::string home = user_home_folder();
    EXPECT_EQ(PATH_NETPOSITIVE, home + "/config/settings/NetPositive/Bookmarks");
    EXPECT_EQ(PATH_OPERA, home + "/config/settings/Opera/Opera.adr");
    EXPECT_STREQ(PATH_EXPLORER, "<C:/WINDOWS>/Favorites");
}

class BaseHandler : public EngineTest {};

TEST_F(BaseHandler, ReplacesTheDirectoryListAndOwnsNoStore)
{
    ImportExportHandler first;
    directoryList->AddItem(new DirListItem("/x", 0));
    directoryList->depth = 2;
    ImportExportHandler second;
    EXPECT_EQ(directoryList->CountItems(), 0) << "a new handler starts with a new, empty list";
    EXPECT_EQ(directoryList->depth, 0u);

    directoryList->AddItem(new DirListItem("/y", 0));
    BPath path("/D");
    CapturedStdout out;
    EXPECT_TRUE(second.ImportBookmark(&path, false, 0));
    EXPECT_TRUE(second.ExportBookmark(&path, false, nullptr));
    EXPECT_TRUE(second.Import(&path));
    EXPECT_EQ(directoryList->CountItems(), 0);
    EXPECT_FALSE(second.Export(&path));
    EXPECT_EQ(out.Take(), "Abstract Method BookmarkHandler invoked!\n"
                          "Abstract Method BookmarkHandler invoked!\n"
                          "Error: abstact method Bookmarkhandler->Export invoked!\n");
}

TEST(DirList, ComparesWholePathsByteForByte)
{
    DirList list;
    const std::string longA = "/" + std::string(300, 'p') + "A";
    list.AddItem(new DirListItem("/a/b", 0));
    list.AddItem(new DirListItem(longA.c_str(), 1));
    EXPECT_TRUE(list.HasPath("/a/b"));
    EXPECT_FALSE(list.HasPath("/a/B"));
    EXPECT_FALSE(list.HasPath("/a"));
    EXPECT_FALSE(list.HasPath("/a/b/"));
    EXPECT_TRUE(list.HasPath(longA.c_str()));
    EXPECT_FALSE(list.HasPath(("/" + std::string(300, 'p') + "B").c_str()));
    EXPECT_FALSE(list.HasPath(longA.substr(0, 255).c_str()));
    const DirListItem* item = static_cast<DirListItem*>(list.ItemAt(1));
    EXPECT_EQ(std::string(item->path), longA.substr(0, 255)) << "the field holds what fits";
    list.depth = 3;
    list.Empty();
    EXPECT_EQ(list.CountItems(), 0);
    EXPECT_EQ(list.depth, 3u);
    EXPECT_FALSE(list.HasPath("/a/b"));

    // The walk's own way in, and a plain BList append after it: both are found.
    list.AddPath(longA.c_str(), 0);
    list.AddPath("/a/b", 1);
    EXPECT_TRUE(list.HasPath(longA.c_str()));
    EXPECT_FALSE(list.HasPath(("/" + std::string(300, 'p') + "B").c_str()));
    list.AddItem(new DirListItem("/c", 2));
    EXPECT_TRUE(list.HasPath("/c"));
    EXPECT_TRUE(list.HasPath("/a/b"));
    EXPECT_FALSE(list.HasPath("/d"));
}

}  // namespace
