// The handler's export operation called on its own, as the handler interface
// allows for every store: no file is open to merge into, and it says so.
#include <Bookmark.h>
#include <Path.h>

#include <NetscapeHandler.h>

#include "NetscapeExportKit.h"

using namespace gftest;

namespace {

class NetscapeAlone : public NetscapeExport { };

TEST_F(NetscapeAlone, ExportBookmarkWithoutAnExportIsToldAndWritesNothing)
{
    NetscapeHandler handler;
    BPath path(At("bookmarks.html").c_str());
    Bookmark record("http://a/", "A", "", "", "", "", "", false, 0);
    EXPECT_FALSE(handler.ExportBookmark(&path, false, &record));
    ASSERT_EQ(fAlerts.seen.size(), 1u);
    EXPECT_NE(fAlerts.seen[0].text.find(At("bookmarks.html")), std::string::npos)
        << fAlerts.seen[0].text;
    EXPECT_TRUE(folder_names(At()).empty());

    // Nothing of it is left to the next export.
    Add("B", "http://b/", false, 0);
    BPath destination(At("bookmarks.html").c_str());
    ASSERT_TRUE(handler.Export(&destination));
    EXPECT_EQ(FileOutline(At("bookmarks.html")), std::vector<std::string> { "B B <http://b/>" });
}

}  // namespace
