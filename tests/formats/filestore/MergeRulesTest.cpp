// The merge rules of the single-file stores, the same for each codec: a folder
// of the same title at the same place is merged into, a bookmark is the same
// only by title and URL in the same folder, and each entry already there
// answers for one exported entry at most. Each case goes through the file's
// text both times, as an export into an existing file does.
#include <functional>

#include <gtest/gtest.h>

#include <opera/Hotlist.h>
#include <xbel/Xbel.h>

#include "EntryOutline.h"

using namespace gftest;
using Lines = std::vector<std::string>;
using Entries = std::vector<StoreEntry>;

namespace {

// The entries after `incoming` is merged into a file that `existing` made.
using Merger = std::function<Lines(const Entries& existing, const Entries& incoming, size_t*)>;

// The existing entries are merged into an empty tree, written out as text and parsed back before
// the incoming ones go in, so matching has to work on what the parser yields and not on nodes just
// built in memory. The result makes the same trip again, so text lost by the writer or the reader
// shows in the outline. `added` takes the second merge's count alone.
Lines ThroughHotlist(const Entries& existing, const Entries& incoming, size_t* added)
{
    HotlistNode first;
    MergeIntoHotlist(&first, existing);
    HotlistNode root;
    std::string why;
    EXPECT_TRUE(ReadHotlist(WriteHotlist(first), &root, &why));
    *added = MergeIntoHotlist(&root, incoming);
    HotlistNode after;
    EXPECT_TRUE(ReadHotlist(WriteHotlist(root), &after, &why));
    return Outline(HotlistEntries(after));
}

// The same two trips through text as ThroughHotlist, with XBEL's own node type. Keeping the
// signature equal to Merger's is what lets one table of cases drive both.
Lines ThroughXbel(const Entries& existing, const Entries& incoming, size_t* added)
{
    XbelNode first;
    MergeIntoXbel(&first, existing);
    XbelNode root;
    std::string why;
    EXPECT_TRUE(ReadXbel(WriteXbel(first), &root, &why));
    *added = MergeIntoXbel(&root, incoming);
    XbelNode after;
    EXPECT_TRUE(ReadXbel(WriteXbel(root), &after, &why));
    return Outline(XbelEntries(after));
}

// An entry one level deeper than the folder before it lies in that folder, and a smaller level
// closes folders: "Top" at 0 leaves both Deep and News. The LWN bookmark stands once in News and
// once in Deep, so a merge that looked outside the current folder would mix the two up.
const Entries kTree = { Folder("News", 0), Link("LWN", "https://lwn.net/", 1), Folder("Deep", 1),
    Link("LWN", "https://lwn.net/", 2), Link("Top", "https://top/", 0) };

TEST(MergeRules, EveryCodecMergesByTitleAndUrlAndLosesNothing)
{
    // `added` counts new folders as well as new bookmarks, but not a folder merged into: G with B
    // inside it, where only F/G exists, gives 2, while B put into the F already there gives 1.
    // With one A there and two coming, the first A uses up the existing one and the second is
    // added, so 1.
    const struct {
        const char* what;
        Entries existing, incoming;
        size_t added;
        Lines after;
    } cases[] = {
        { "the same tree twice adds nothing", kTree, kTree, 0,
            { "D News", "  B LWN <https://lwn.net/>", "  D Deep", "    B LWN <https://lwn.net/>",
                "B Top <https://top/>" } },
        { "two equal entries are two entries", {},
            { Link("A", "http://a/", 0), Link("A", "http://a/", 0) }, 2,
            { "B A <http://a/>", "B A <http://a/>" } },
        { "one entry there answers for one of two", { Link("A", "http://a/", 0) },
            { Link("A", "http://a/", 0), Link("A", "http://a/", 0) }, 1,
            { "B A <http://a/>", "B A <http://a/>" } },
        { "the same URL under another title is another bookmark", { Link("A", "http://a/", 0) },
            { Link("B", "http://a/", 0) }, 1, { "B A <http://a/>", "B B <http://a/>" } },
        { "the same title with another URL is another bookmark", { Link("A", "http://a/", 0) },
            { Link("A", "http://b/", 0) }, 1, { "B A <http://a/>", "B A <http://b/>" } },
        { "the same bookmark in another folder is another bookmark",
            { Folder("F", 0), Link("A", "http://a/", 1) }, { Link("A", "http://a/", 0) }, 1,
            { "D F", "  B A <http://a/>", "B A <http://a/>" } },
        { "a folder of the same title at the same place is merged into",
            { Folder("F", 0), Link("A", "http://a/", 1) },
            { Folder("F", 0), Link("B", "http://b/", 1) }, 1,
            { "D F", "  B A <http://a/>", "  B B <http://b/>" } },
        { "a folder of that title elsewhere is another folder", { Folder("F", 0), Folder("G", 1) },
            { Folder("G", 0), Link("B", "http://b/", 1) }, 2,
            { "D F", "  D G", "D G", "  B B <http://b/>" } },
        { "a bookmark is no folder of its title", { Link("F", "http://f/", 0) }, { Folder("F", 0) },
            1, { "B F <http://f/>", "D F" } },
        { "titles and URLs are compared whole",
            { Link(std::string(3000, 't'), "http://a/" + std::string(5000, 'u'), 0) },
            { Link(std::string(3000, 't'), "http://a/" + std::string(5000, 'u'), 0),
                Link(std::string(3000, 't'), "http://a/" + std::string(4999, 'u'), 0) },
            1,
            { "B " + std::string(3000, 't') + " <http://a/" + std::string(5000, 'u') + ">",
                "B " + std::string(3000, 't') + " <http://a/" + std::string(4999, 'u') + ">" } },
    };
    // Both codecs must meet the same expected outlines and counts; a further one needs a function
    // of Merger's shape and a row here.
    const std::pair<const char*, Merger> codecs[]
        = { { "hotlist", ThroughHotlist }, { "xbel", ThroughXbel } };
    for (const auto& [codec, merge] : codecs) {
        for (const auto& c : cases) {
            // The loops share the same two checks, so without this trace a failure would not tell
            // which codec and case it came from.
            SCOPED_TRACE(std::string(codec) + ": " + c.what);
            size_t added = 0;
            EXPECT_EQ(merge(c.existing, c.incoming, &added), c.after);
            EXPECT_EQ(added, c.added);
        }
    }
}

}  // namespace
