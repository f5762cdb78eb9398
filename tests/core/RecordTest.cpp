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
    for (const auto& c : cases) {
        Bookmark record("", c.title.c_str(), "", "", "", "", "", false, 0);
        EXPECT_EQ(std::string(record.title), c.kept) << c.title;
    }
    // The URL field's cut follows the same rule.
    const std::string u509(509, 'u');
    Bookmark record((u509 + "\xc3\xa9").c_str(), "", "", "", "", "", "", false, 0);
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
            const Bookmark record(texts[0].c_str(), texts[1].c_str(), texts[2].c_str(),
                texts[3].c_str(), texts[4].c_str(), texts[5].c_str(), texts[6].c_str(), true, 7);
            for (size_t other = 0; other < std::size(fields); other++) {
                const std::string expected
                    = other == f ? texts[f].substr(0, fields[f].kept) : texts[other];
                EXPECT_EQ(fields[other].read(record), expected) << fields[other].name;
            }
            EXPECT_TRUE(record.isDir);
            EXPECT_EQ(record.level, 7u);
        }
    }
}

// Every row of the list starts ticked: a new record is selected.
TEST(Bookmark, ANewRecordIsSelectedUntilUnchecked)
{
    Bookmark record("http://a/", "a", "", "", "", "", "", false, 0);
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
    EXPECT_EQ(state.bookmarks.CountItems(), 0);
    EXPECT_EQ(state.urlCount, 0);
    EXPECT_EQ(state.dirCount, 0);
    EXPECT_EQ(state.sourcePath.InitCheck(), B_NO_INIT);
    EXPECT_EQ(state.destinationPath.InitCheck(), B_NO_INIT);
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
    EXPECT_TRUE(second.ImportBookmark(&path, false, 0));
    EXPECT_TRUE(second.ExportBookmark(&path, false, nullptr));
    EXPECT_TRUE(second.Import(&path));
    EXPECT_EQ(directoryList->CountItems(), 0);
    EXPECT_FALSE(second.Export(&path));
    EXPECT_EQ(out.Take(),
        "Abstract Method BookmarkHandler invoked!\n"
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
