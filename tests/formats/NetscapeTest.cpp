/*
 * Pins down how little the Netscape handler does through these calls: an import succeeds on a file
 * that is there and fails on a missing one, and neither adds records, while an export only shows a
 * notice.
 */
#include <Path.h>

#include <BookmarkHandler.h>
#include <NetscapeHandler.h>

#include "EngineTestKit.h"

using namespace engine_test;

namespace {

class Netscape : public EngineTest {};

TEST_F(Netscape, ImportReadsTheFileAndAddsNothing)
{
    write_file(At("bookmarks.html"), "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<A HREF=\"http://a/\">a</A>\n");
    NetscapeHandler handler;
    BPath path(At("bookmarks.html").c_str());
    EXPECT_TRUE(handler.Import(&path));
    BPath missing(At("missing").c_str());
    EXPECT_FALSE(handler.Import(&missing));
    EXPECT_EQ(BookHandler->bookmarks.CountItems(), 0);
    EXPECT_TRUE(fAlerts.seen.empty());
}

TEST_F(Netscape, ExportOnlySaysItIsNotImplemented)
{
    make_dir(At("D"));
    Add("a", "http://a/", false, 0);
    NetscapeHandler handler;
    BPath path(At("D").c_str());
    // True although nothing is written, so the result alone does not tell a caller that bookmarks
    // were exported; the alert and the empty folder do.
    EXPECT_TRUE(handler.Export(&path));
    ASSERT_EQ(fAlerts.seen.size(), 1u);
    EXPECT_EQ(fAlerts.seen[0].title, "INFO");
    EXPECT_EQ(fAlerts.seen[0].text, "Not yet implemented.");
    EXPECT_TRUE(folder_names(At("D")).empty());
}

TEST_F(Netscape, ImportBookmarkOnlyTraces)
{
    NetscapeHandler handler;
    BPath path("/some/where");
    CapturedStdout out;
    EXPECT_TRUE(handler.ImportBookmark(&path, false, 0));
    // The null record is accepted, and this call prints nothing: the output checked next is the
    // import's line alone.
    EXPECT_TRUE(handler.ExportBookmark(&path, false, nullptr));
    EXPECT_EQ(out.Take(), "Adding Netscape-Bookmark /some/where\n");
    EXPECT_EQ(BookHandler->bookmarks.CountItems(), 0);
}

}  // namespace
