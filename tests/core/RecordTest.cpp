#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <DirList.h>
#include <ImportExportHandler.h>
#include <NameCut.h>
#include <RecordArena.h>

#include "ExportNames.h"

#include "EngineTest.h"

using namespace gftest;

namespace {

// A title is cut only to become a file name: at a whole UTF-8 character
// (bytes that are not UTF-8 are cut where they stand), and without the
// spaces and dots the cut leaves at its end.
TEST(ExportName, CutsKeepWholeUtf8CharactersAndLeaveNoTrailingSpaceOrDot)
{
    constexpr size_t kMax = 244;
    const std::string a243(243, 'a'), a242(242, 'a'), a241(241, 'a'), a240(240, 'a');
    const struct {
        std::string title;
        std::string name;
    } cases[] = {
        { a243 + "\xc3\xa9", a243 },                           // 2-byte "é" across the cut
        { a242 + "\xe2\x82\xac", a242 },                       // 3-byte "€", two bytes would fit
        { a241 + "\xf0\x9f\x94\x96x", a241 },                  // 4-byte emoji, three would fit
        { a242 + "\xc3\xa9x", a242 + "\xc3\xa9" },             // "é" ends right at the cut
        { a243 + "\xc3\x28", a243 + "\xc3" },                  // a lead byte without its follower
        { a243 + "\xa9\xa9", a243 + "\xa9" },                  // stray continuation bytes
        { a241 + "\xf8\x80\x80\x80", a241 + "\xf8\x80\x80" },  // no such lead
        { a240 + " . .x", a240 },                              // what the cut leaves at the end
        { a240 + "b. \xc3\xa9", a240 + "b" },                  // before a character cut off
        { a242 + "..", a242 + ".." },                          // a title that fits is not touched
        { std::string(kMax + 9, ' '), "" },                    // nothing left
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(cut_file_name(c.title, kMax)), c.name) << c.title;
        EXPECT_LE(cut_file_name(c.title, kMax).size(), kMax);
    }
}

// The export's name for a record: cut to what the store leaves for the title,
// with the characters a name cannot hold replaced and a name of nothing, "."
// or ".." made one that names an entry.
TEST(ExportName, IsTheTitleCutToTheStoresRoomAndMadeANameOfItsOwn)
{
    BookmarkHandler state;
    const struct {
        std::string title;
        size_t longest;
        std::string name;
        bool folder = false;  // a bookmark without a title is named by its URL instead
    } cases[] = {
        { "a/b\\c:d", 238, "a%b`c;d" },
        { std::string(300, 'x') + "/", 238, std::string(238, 'x') },
        { std::string(300, ' ') + "x", 238, "_" },
        { std::string(300, ' '), 238, "_", true },
        { std::string(250, '.'), 242, "_" },
        { "..", 242, "_.." },
        { "", SIZE_MAX, "_", true },
        { std::string(5000, 'n'), SIZE_MAX, std::string(5000, 'n') },
    };
    for (const auto& c : cases) {
        const Bookmark& record
            = c.folder ? state.AddFolder(c.title, 0) : state.AddBookmark("http://x/", c.title, 0);
        EXPECT_EQ(make_export_name(record, c.longest), c.name) << c.title;
    }
}

// A record keeps every text whole, multi-byte characters and all, at any length.
TEST(Bookmark, KeepsItsTextsWholeAtAnyLength)
{
    std::string long1;
    while (long1.size() < 100000)
        long1 += "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x96 ";
    BookmarkHandler state;
    const Bookmark& record = state.AddBookmark(long1 + "u", long1 + "t", 0,
        { long1 + "1", long1 + "2", long1 + "3", long1 + "4", long1 + "5" });
    EXPECT_EQ(std::string(record.url), long1 + "u");
    EXPECT_EQ(std::string(record.title), long1 + "t");
    EXPECT_EQ(std::string(record.extra1), long1 + "1");
    EXPECT_EQ(std::string(record.extra5), long1 + "5");
    // The records made after it stay whole: a large text leaves the others' room be.
    for (int i = 0; i < 5000; i++)
        state.AddBookmark("http://" + std::to_string(i) + "/", "t" + std::to_string(i), 0);
    EXPECT_EQ(std::string(record.title), long1 + "t");
    for (int i = 0; i < 5000; i += 499) {
        EXPECT_EQ(std::string(state.RecordAt(i + 1)->url), "http://" + std::to_string(i) + "/");
        EXPECT_EQ(std::string(state.RecordAt(i + 1)->title), "t" + std::to_string(i));
    }
}

// Each argument lands in its own field, whole at every length.
TEST(Bookmark, EachTextLandsInItsOwnFieldWhole)
{
    using Read = std::string (*)(const Bookmark&);
    const struct {
        const char* name;
        Read read;
    } fields[] = {
        { "url", [](const Bookmark& b) { return std::string(b.url); } },
        { "title", [](const Bookmark& b) { return std::string(b.title); } },
        { "extra1", [](const Bookmark& b) { return std::string(b.extra1); } },
        { "extra2", [](const Bookmark& b) { return std::string(b.extra2); } },
        { "extra3", [](const Bookmark& b) { return std::string(b.extra3); } },
        { "extra4", [](const Bookmark& b) { return std::string(b.extra4); } },
        { "extra5", [](const Bookmark& b) { return std::string(b.extra5); } },
    };

    for (size_t f = 0; f < std::size(fields); f++) {
        // The old fields' widths and far beyond them.
        for (const size_t length : { 0, 1, 14, 15, 53, 54, 510, 511, 70000 }) {
            SCOPED_TRACE(std::string(fields[f].name) + " of " + std::to_string(length) + " bytes");
            // Every other field gets a short text of its own, to show where each one went.
            std::string texts[std::size(fields)];
            for (size_t other = 0; other < std::size(fields); other++)
                texts[other] = "field " + std::to_string(other);
            texts[f] = std::string(length, static_cast<char>('a' + f));
            BookmarkHandler state;
            const RecordExtras extras { texts[2], texts[3], texts[4], texts[5], texts[6] };
            const Bookmark& record = state.AddBookmark(texts[0], texts[1], 7, extras);
            // A folder has every text but the URL.
            const Bookmark& folder = state.AddFolder(texts[1], 7, extras);
            for (size_t other = 0; other < std::size(fields); other++) {
                EXPECT_EQ(fields[other].read(record), texts[other]) << fields[other].name;
                EXPECT_EQ(fields[other].read(folder), other == 0 ? "" : texts[other])
                    << "folder's " << fields[other].name;
            }
            EXPECT_FALSE(record.isDir);
            EXPECT_EQ(record.level, 7u);
            EXPECT_TRUE(folder.isDir);
            EXPECT_EQ(folder.level, 7u);
        }
    }
}

// Blocks taken on one thread and given back on another, as the import's reads
// are: none is handed out twice while held, what is written into one stays,
// and the blocks given back are what the taking thread gets next.
TEST(RecycledBlocks, GoBackToTheTakingThreadAndAreNeverHeldTwice)
{
    constexpr size_t kCount = 1000;
    constexpr size_t kSize = RecycledBlocks::kBlockSize;
    auto takeAll = [&](std::vector<void*>* blocks, unsigned char fill) {
        std::thread taker([&] {
            for (size_t i = 0; i < kCount; i++) {
                blocks->push_back(RecycledBlocks::Take(i % 2 == 0 ? kSize : 24));
                std::memset(blocks->back(), fill, 24);
            }
        });
        taker.join();
    };
    std::vector<void*> first;
    takeAll(&first, 0x11);
    std::thread giver([&] {
        for (void* block : first)
            RecycledBlocks::Give(block, kSize);
    });
    giver.join();
    std::vector<void*> second;
    takeAll(&second, 0x22);
    // A large request is the heap's, whole.
    void* large = RecycledBlocks::Take(4 * kSize);
    std::memset(large, 0x33, 4 * kSize);

    const std::set<void*> held(second.begin(), second.end());
    EXPECT_EQ(held.size(), second.size()) << "a block was handed out twice";
    EXPECT_EQ(held.count(large), 0u);
    size_t reused = 0;
    for (void* block : first)
        reused += held.count(block);
    // All but what the giving thread keeps aside (its last two batches at most).
    EXPECT_GE(reused, kCount - 2 * 64);
    for (void* block : second) {
        const auto* bytes = static_cast<const unsigned char*>(block);
        EXPECT_EQ(bytes[0], 0x22);
        EXPECT_EQ(bytes[23], 0x22);
    }
    for (void* block : second)
        RecycledBlocks::Give(block, kSize);
    RecycledBlocks::Give(large, 4 * kSize);
}

// Every row of the list starts ticked: a new record is selected.
TEST(Bookmark, ANewRecordIsSelectedUntilUnchecked)
{
    BookmarkHandler state;
    state.AddBookmark("http://a/", "a", 0);
    Bookmark& record = *state.RecordAt(0);
    EXPECT_TRUE(record.IsSelected());
    EXPECT_FALSE(record.isDir);
    record.SetSelected(false);
    EXPECT_FALSE(record.IsSelected());
    record.SetSelected(true);
    EXPECT_TRUE(record.IsSelected());
}

// A conversion starts from nothing: the counts an import reports begin at 0,
// and no location is taken before the user gives one.
TEST(BookmarkHandler, AFreshConversionHoldsNoRecordsCountsOrLocations)
{
    BookmarkHandler state;
    EXPECT_EQ(state.CountRecords(), 0);
    EXPECT_EQ(state.urlCount, 0);
    EXPECT_EQ(state.dirCount, 0);
    EXPECT_EQ(state.sourcePath.InitCheck(), B_NO_INIT);
    EXPECT_EQ(state.destinationPath.InitCheck(), B_NO_INIT);
}

// The records are read back in the order they were added, the counters count
// each kind, and clearing the records leaves the counters counting on. A text
// ends at its view's end or at a NUL, whichever comes first.
TEST(BookmarkHandler, AddsCountsAndReadsBackRecordsInOrder)
{
    BookmarkHandler state;
    const std::string url = "http://a/and-more";
    state.AddFolder("F", 0);
    state.AddBookmark(std::string_view(url).substr(0, 9), std::string_view("a\0hidden", 8), 1,
        { "desc", "1700000000", {}, {}, std::string_view("kwxyz", 2) });
    state.AddFolder(std::string_view("G and more", 1), 1);
    ASSERT_EQ(state.CountRecords(), 3);
    EXPECT_EQ(state.dirCount, 2);
    EXPECT_EQ(state.urlCount, 1);
    EXPECT_EQ(state.RecordAt(-1), nullptr);
    EXPECT_EQ(state.RecordAt(3), nullptr);

    const struct {
        const char* url;
        const char* title;
        const char* extra1;
        const char* extra2;
        const char* extra5;
        bool isDir;
        uint32 level;
    } expected[] = {
        { "", "F", "", "", "", true, 0 },
        { "http://a/", "a", "desc", "1700000000", "kw", false, 1 },
        { "", "G", "", "", "", true, 1 },
    };
    for (int32 i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const Bookmark* record = state.RecordAt(i);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->url, expected[i].url);
        EXPECT_STREQ(record->title, expected[i].title);
        EXPECT_STREQ(record->extra1, expected[i].extra1);
        EXPECT_STREQ(record->extra2, expected[i].extra2);
        EXPECT_STREQ(record->extra3, "");
        EXPECT_STREQ(record->extra5, expected[i].extra5);
        EXPECT_EQ(record->isDir, expected[i].isDir);
        EXPECT_EQ(record->level, expected[i].level);
    }

    state.ClearRecords();
    EXPECT_EQ(state.CountRecords(), 0);
    state.AddBookmark("http://b/", "b", 0);
    EXPECT_EQ(state.urlCount, 2) << "the counters count across imports";
    EXPECT_EQ(state.dirCount, 2);
}

class BaseHandler : public EngineTest { };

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
    EXPECT_TRUE(second.ImportBookmark(nullptr, nullptr, &path, false, 0));
    EXPECT_TRUE(second.Import(&path));
    EXPECT_EQ(directoryList->CountItems(), 0);
    EXPECT_FALSE(second.Export(&path));
    EXPECT_EQ(out.Take(),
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
