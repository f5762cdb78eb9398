// Records placed into a bookmark file's tree: what is merged, what is kept.
#include <gtest/gtest.h>

#include <Bookmark.h>
#include <netscape/NetscapeReader.h>
#include <netscape/NetscapeTree.h>

#include "NetscapeFixtures.h"

using namespace gftest;

namespace {

using Lines = std::vector<std::string>;

// Takes the title first, while the Bookmark constructor takes the URL first. The level is fixed at
// 0, so nesting in these tests comes from the depth handed to Place.
Bookmark Record(const char* title, const char* url, bool isDir)
{
    return Bookmark(url, title, "", "", "", "", "", isDir, 0);
}

NetscapeNode TreeOf(const std::string& text)
{
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    // After a failed read the tree is still built from whatever entries there are.
    std::vector<NetscapeEntry> entries;
    EXPECT_TRUE(ReadNetscapeEntries(text, &entries));
    return BuildNetscapeTree(entries);
}

TEST(NetscapeTree, LevelsBecomeNestingAndBack)
{
    const std::string text = Fixture("chrome.html");
    std::vector<NetscapeEntry> entries;
    ASSERT_TRUE(ReadNetscapeEntries(text, &entries));
    const NetscapeNode root = BuildNetscapeTree(entries);
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].children.size(), 2u);
    // Flattening gives no entry for the root itself, so the outline must equal that of the entries
    // the tree was built from.
    EXPECT_EQ(Outline(FlattenNetscapeTree(root)), Outline(entries));
}

TEST(NetscapeTree, MergeKeepsTheFileAndAddsWhatIsNew)
{
    NetscapeMerge merge(
        TreeOf("<!DOCTYPE NETSCAPE-Bookmark-file-1><DL><p>"
               "<DT><H3>Work</H3><DL><p>"
               "<DT><A HREF=\"http://wiki/\" ICON=\"data:x\" TAGS=\"t\">Old wiki title</A>"
               "<HR></DL><p>"
               "<DT><A HREF=\"http://kept/\">Kept</A></DL>"));
    const Bookmark records[] = {
        Record("Work", "", true),
        Record("Wiki", "http://wiki/", false),  // the same bookmark: written once
        Record("Mail", "http://mail/", false), Record("Mail again", "http://mail/", false),
        Record("Sub", "", true), Record("Deep", "http://deep/", false),
        Record("Kept", "http://other/", false),  // same title, other URL: a bookmark of its own
        Record("Work", "", true),                // a second folder of that title merges too
    };
    // Read in step with the records: Deep at 2 lands in Sub, the folder placed just before it at
    // 1, and the following 0 goes back to the top level.
    const uint32 depths[] = { 0, 1, 1, 1, 1, 2, 0, 0 };
    for (size_t i = 0; i < std::size(records); i++)
        merge.Place(depths[i], records[i]);

    const std::vector<NetscapeEntry> merged = FlattenNetscapeTree(merge.Root());
    // Eight records add four entries. Both Work folders and Wiki find their match in the file, and
    // "Mail again" is dropped because its URL is already in that folder. Wiki matches by URL, so
    // the file's older title stays.
    EXPECT_EQ(Outline(merged),
        (Lines {
            "D Work",
            "  B Old wiki title <http://wiki/>",
            "  --",
            "  B Mail <http://mail/>",
            "  D Sub",
            "    B Deep <http://deep/>",
            "B Kept <http://kept/>",
            "B Kept <http://other/>",
        }));
    // The outline shows no attributes, so they are checked here on the Wiki entry, which follows
    // Work at index 0.
    EXPECT_EQ(merged[1].Attribute("ICON"), "data:x");
    EXPECT_EQ(merged[1].Attribute("TAGS"), "t");
}

TEST(NetscapeTree, AFolderOrUrlLongerThanTheRecordHoldsStillMatchesItsCutRecord)
{
    const std::string longTitle(80, 'T');
    // 609 characters with the prefix.
    const std::string longUrl = "http://x/" + std::string(600, 'u');
    NetscapeMerge merge(TreeOf("<!DOCTYPE NETSCAPE-Bookmark-file-1><DL><DT><H3>" + longTitle
        + "</H3><DL><DT><A HREF=\"" + longUrl + "\">L</A></DL></DL>"));
    const Bookmark folder("", longTitle.c_str(), "", "", "", "", "", true, 0);
    const Bookmark link(longUrl.c_str(), "L", "", "", "", "", "", false, 1);
    merge.Place(0, folder);
    merge.Place(1, link);
    // A missed match would leave a second folder here, or a second link inside it.
    ASSERT_EQ(merge.Root().children.size(), 1u);
    EXPECT_EQ(merge.Root().children[0].children.size(), 1u);
}

TEST(NetscapeTree, ARecordsExtrasAreWrittenOnlyWhenItCarriesThem)
{
    // A single space in an extra counts as empty, giving neither attribute nor description.
    const Bookmark explorer("http://e/", "E", " ", " ", " ", " ", " ", false, 0);
    const NetscapeEntry plain = EntryForRecord(explorer);
    EXPECT_TRUE(plain.attributes.empty());
    EXPECT_EQ(plain.description, "");

    // The lone byte E9 is Latin-1 and not valid UTF-8; the entry's title carries it as C3 A9.
    const Bookmark full(
        "http://f/", "Caf\xE9", "Desc", "1700000000", "1700000001", "x1700", "kw", false, 0);
    const NetscapeEntry entry = EntryForRecord(full);
    EXPECT_EQ(entry.title, "Caf\xC3\xA9");
    EXPECT_EQ(entry.description, "Desc");
    const std::vector<std::pair<std::string, std::string>> attributes {
        { "ADD_DATE", "1700000000" }, { "LAST_VISIT", "1700000001" }, { "SHORTCUTURL", "kw" }
    };
    // Vectors compare in order, so the sequence of the attributes is checked too.
    EXPECT_EQ(entry.attributes, attributes) << "a LAST_MODIFIED that is no count is left out";
}

}  // namespace
