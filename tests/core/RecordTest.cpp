#include <iterator>
#include <string>

#include <Bookmark.h>
#include <BookmarkHandler.h>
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
        { a52 + "\xc3\xa9", a52 },                           // 2-byte "é" across the cut
        { a51 + "\xe2\x82\xac", a51 },                       // 3-byte "€", two bytes would fit
        { a50 + "\xf0\x9f\x94\x96", a50 },                   // 4-byte emoji, three would fit
        { a51 + "\xc3\xa9x", a51 + "\xc3\xa9" },             // "é" ends right at the cut
        { a52 + "\xc3\x28", a52 + "\xc3" },                  // a lead byte without its follower
        { a52 + "\xa9\xa9", a52 + "\xa9" },                  // stray continuation bytes
        { a50 + "\xf8\x80\x80\x80", a50 + "\xf8\x80\x80" },  // no such lead
    };
    BookmarkHandler state;
    for (const auto& c : cases) {
        const Bookmark& record = state.AddBookmark("", c.title, 0);
        EXPECT_EQ(std::string(record.title), c.kept) << c.title;
    }
    // The URL field's cut follows the same rule.
    const std::string u509(509, 'u');
    const Bookmark& record = state.AddBookmark(u509 + "\xc3\xa9", "", 0);
    EXPECT_EQ(std::string(record.url), u509);
}

// Each argument lands in its own field: kept whole up to the field's width
// less its NUL, cut there by bytes beyond it.
TEST(Bookmark, EachTextLandsInItsOwnFieldCutToItsWidth)
{
    using Read = std::string (*)(const Bookmark&);
    const struct {
        const char* name;
        size_t kept;
        Read read;
    } fields[] = {
        { "url", sizeof(Bookmark::url) - 1, [](const Bookmark& b) { return std::string(b.url); } },
        { "title", sizeof(Bookmark::title) - 1,
            [](const Bookmark& b) { return std::string(b.title); } },
        { "extra1", sizeof(Bookmark::extra1) - 1,
            [](const Bookmark& b) { return std::string(b.extra1); } },
        { "extra2", sizeof(Bookmark::extra2) - 1,
            [](const Bookmark& b) { return std::string(b.extra2); } },
        { "extra3", sizeof(Bookmark::extra3) - 1,
            [](const Bookmark& b) { return std::string(b.extra3); } },
        { "extra4", sizeof(Bookmark::extra4) - 1,
            [](const Bookmark& b) { return std::string(b.extra4); } },
        { "extra5", sizeof(Bookmark::extra5) - 1,
            [](const Bookmark& b) { return std::string(b.extra5); } },
    };
    // The sizes the stores promise: a title of 53 bytes, a URL of 510.
    ASSERT_EQ(fields[0].kept, 510u);
    ASSERT_EQ(fields[1].kept, 53u);

    for (size_t f = 0; f < std::size(fields); f++) {
        for (const size_t length : { fields[f].kept, fields[f].kept + 1, fields[f].kept + 40 }) {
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
                const std::string expected
                    = other == f ? texts[f].substr(0, fields[f].kept) : texts[other];
                EXPECT_EQ(fields[other].read(record), expected) << fields[other].name;
                EXPECT_EQ(fields[other].read(folder), other == 0 ? "" : expected)
                    << "folder's " << fields[other].name;
            }
            EXPECT_FALSE(record.isDir);
            EXPECT_EQ(record.level, 7u);
            EXPECT_TRUE(folder.isDir);
            EXPECT_EQ(folder.level, 7u);
        }
    }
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
