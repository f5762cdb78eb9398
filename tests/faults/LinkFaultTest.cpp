// Links and clashing names planted where the engine writes or reads: in the
// destination, nothing outside it is ever written and an entry is reused as a
// folder only when it is one; in the source, links are followed, but never back
// above the source or into the running system's own file systems.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include <Bookmark.h>

#include "FaultKit.h"

using namespace gftest;

namespace {

class LinkFault : public FaultTest { };

// What stands at the folder's name before the export.
enum class Planted { Nothing, LinkOutside, BookmarkFile, PlainFile };

TEST_F(LinkFault, AFolderIsWrittenOnlyIntoARealFolderInsideTheDestination)
{
    const struct {
        Store to;
        Planted planted;
        bool bookmarkFirst;  // the export writes a bookmark of the folder's name first
        const char* folder;  // where the folder's bookmarks must land
    } cases[] = {
        { Store::NetPositive, Planted::LinkOutside, false, "News 1" },
        { Store::Explorer, Planted::LinkOutside, false, "News (2)" },
        // As a Favorites tree with News.url beside News/ gives it.
        { Store::NetPositive, Planted::Nothing, true, "News 1" },
        { Store::NetPositive, Planted::BookmarkFile, false, "News 1" },
        { Store::Explorer, Planted::PlainFile, false, "News (2)" },
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(store_name(c.to)) + " case " + std::to_string(round));
        const std::string base = At("round" + std::to_string(round++));
        const std::string d = base + "/D";
        const std::string outside = base + "/outside";
        make_dir(d);
        make_dir(outside);
        write_file(outside + "/keep", "the user's own file");
        if (c.planted == Planted::LinkOutside)
            make_link("../outside", d + "/News");
        else if (c.planted == Planted::BookmarkFile)
            WriteNetPositiveBookmark(d + "/News", "http://news.example/", "News");
        else if (c.planted == Planted::PlainFile)
            write_file(d + "/News", "plain");

        ClearRecords();
        fAlerts.seen.clear();
        if (c.bookmarkFirst)
            Add("News", "http://other.example/", false, 0);
        Add("News", "", true, 0);
        Add("inside", "http://inside.example/", false, 1);
        const TreeState before = snapshot(base, { d });
        CapturedStdout out;
        EXPECT_TRUE(export_store(c.to, d));
        out.Take();

        EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
        EXPECT_EQ(changes(before, snapshot(base, { d })), "") << "nothing outside D changes";
        EXPECT_EQ(folder_names(outside), (Lines { "keep" }));
        const std::string inside
            = d + "/" + c.folder + (c.to == Store::Explorer ? "/inside.url" : "/inside");
        EXPECT_TRUE(exists(inside)) << inside;
        struct stat status;
        ASSERT_EQ(lstat((d + "/" + c.folder).c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
    }
}

// Links in a NetPositive source: one back to the source or above it is a
// cycle, told once and not entered; one into /proc or /sys is passed over
// like a bad link; a source chosen through a link is walked once.
TEST_F(LinkFault, SourceLinksNeverLeadBackAboveTheSourceOrIntoTheSystem)
{
    const std::string real = At("real");
    make_dir(real + "/sub");
    WriteNetPositiveBookmark(real + "/a", "http://a/", "a");
    make_link(real, real + "/sub/back");
    make_link("/", real + "/sub/root");
    make_link("/proc", real + "/proc");
    make_link("/proc/self/status", real + "/status");
    make_link("/sys/kernel", real + "/sys");
    make_link(real, At("chosen"));

    for (const std::string& source : { real, At("chosen") }) {
        SCOPED_TRACE(source);
        ClearRecords();
        fAlerts.seen.clear();
        CapturedStdout out;
        EXPECT_TRUE(import_store(Store::NetPositive, source));
        const std::string trace = out.Take();
        // The records of "back" and "root" stay, with nothing after them.
        EXPECT_EQ(record_lines(), (Lines { "0 a [http://a/]", "0 sub/", "1 /", "1 real/" }));
        EXPECT_EQ(alert_lines(fAlerts.seen),
            (Lines { "INFO: Cyclic Link detected: /", "INFO: Cyclic Link detected: " + real }));
        for (const char* link : { "/proc", "/status", "/sys" })
            EXPECT_NE(trace.find("Bad Link: " + real + link + "\n"), std::string::npos) << link;
    }
}

}  // namespace
