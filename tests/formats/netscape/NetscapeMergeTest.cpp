// Every ticked record reaches the bookmark file: only a bookmark the file
// already holds, with the same title and URL in the same folder, is the same
// one, and it answers for one record only.
#include "NetscapeExportKit.h"

using namespace gftest;

namespace {

using Lines = std::vector<std::string>;

class NetscapeMerging : public NetscapeExport { };

// The shape of a real Favorites tree: many bookmarks on one URL under
// different titles, and two bookmarks alike in every way.
TEST_F(NetscapeMerging, RecordsSharingAUrlOrAlikeAreAllWrittenAndASecondExportAddsNothing)
{
    Add("Suggested Sites (1)", "http://suggested/", false, 0);
    Add("Suggested Sites (2)", "http://suggested/", false, 0);
    Add("Links", "", true, 0);
    Add("Product Downloads", "http://downloads/", false, 1);
    Add("Patch Downloads", "http://downloads/", false, 1);
    Add("Twice", "http://twice/", false, 1);
    Add("Twice", "http://twice/", false, 1);
    const Lines all {
        "B Suggested Sites (1) <http://suggested/>",
        "B Suggested Sites (2) <http://suggested/>",
        "D Links",
        "  B Product Downloads <http://downloads/>",
        "  B Patch Downloads <http://downloads/>",
        "  B Twice <http://twice/>",
        "  B Twice <http://twice/>",
    };
    ASSERT_TRUE(Export(At("bookmarks.html")));
    EXPECT_EQ(FileOutline(At("bookmarks.html")), all);

    ASSERT_TRUE(Export(At("bookmarks.html")));
    EXPECT_EQ(FileOutline(At("bookmarks.html")), all) << "the same tree again adds nothing";
    EXPECT_TRUE(fAlerts.seen.empty());
}

// An existing bookmark is matched by title and URL together, in its own
// folder, and by one record at most.
TEST_F(NetscapeMerging, AnExistingBookmarkAnswersForOneRecordWithItsTitleAndUrl)
{
    write_file(At("bookmarks.html"),
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
        "<DT><A HREF=\"http://a/\" ICON=\"data:x\">A</A>\n"
        "<DT><H3>F</H3>\n<DL><p>\n<DT><A HREF=\"http://b/\">B</A>\n</DL><p>\n</DL>\n");
    Add("A", "http://a/", false, 0);          // the file's own: kept as written
    Add("A", "http://a/", false, 0);          // a second one alike: a bookmark of its own
    Add("A renamed", "http://a/", false, 0);  // the same URL, another title
    Add("B", "http://b/", false, 0);          // as in F, but not in F
    Add("F", "", true, 0);
    Add("B", "http://b/", false, 1);
    ASSERT_TRUE(Export(At("bookmarks.html")));
    EXPECT_EQ(FileOutline(At("bookmarks.html")),
        (Lines {
            "B A <http://a/>",
            "D F",
            "  B B <http://b/>",
            "B A <http://a/>",
            "B A renamed <http://a/>",
            "B B <http://b/>",
        }));
    EXPECT_NE(read_file(At("bookmarks.html")).find("ICON=\"data:x\">A</A>"), std::string::npos);
}

}  // namespace
