// The handler's export operation called on its own, as the handler interface
// allows for every store: no file is open to merge into, and it says so.
#include <Bookmark.h>
#include <Directory.h>
#include <ImportExportHandler.h>
#include <Path.h>

#include <NetscapeHandler.h>

#include "NetscapeExportKit.h"

using namespace gftest;

namespace {

class NetscapeAlone : public NetscapeExport { };

TEST_F(NetscapeAlone, TheExportHalvesWithoutAnExportAreToldAndWriteNothing)
{
    NetscapeHandler handler;
    BPath path(At("bookmarks.html").c_str());
    const Bookmark* folder = Add("F", "", true, 0);
    const Bookmark* record = Add("A", "http://a/", false, 1);
    std::unique_ptr<BDirectory> made;
    const ExportOutcome outcomes[] = {
        handler.MakeFolder(nullptr, B_OK, &path, *folder, &made),
        handler.WriteBookmark(nullptr, B_OK, path, *record, nullptr, nullptr),
    };
    for (const ExportOutcome& outcome : outcomes) {
        EXPECT_EQ(outcome.tell, ExportOutcome::Tell::Alert);
        EXPECT_NE(outcome.text.find(At("bookmarks.html")), std::string::npos) << outcome.text;
    }
    EXPECT_EQ(made, nullptr);
    handler.Tell(outcomes[1]);
    ASSERT_EQ(fAlerts.seen.size(), 1u);
    EXPECT_EQ(fAlerts.seen[0].text, outcomes[1].text);
    EXPECT_TRUE(folder_names(At()).empty());

    // Nothing of it is left to the next export.
    ClearRecords();
    Add("B", "http://b/", false, 0);
    BPath destination(At("bookmarks.html").c_str());
    ASSERT_TRUE(handler.Export(&destination));
    EXPECT_EQ(FileOutline(At("bookmarks.html")), std::vector<std::string> { "B B <http://b/>" });
}

}  // namespace
