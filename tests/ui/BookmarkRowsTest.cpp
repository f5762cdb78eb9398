// The selection list's rows made many blocks at a time on several threads:
// each row stands where its record does and shows what a row made alone would.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Bookmark.h>
#include <BookmarkColumns.h>
#include <BookmarkHandler.h>
#include <BookmarkItem.h>
#include <BookmarkRows.h>
#include <UrlNames.h>

namespace {

struct Shown {
    std::string title, url;
    bool checked, isDir;
    uint32 level;

    bool operator==(const Shown&) const = default;
};

Shown ShownBy(const BookmarkItem& row)
{
    const char* url = row.GetColumnContentText(kUrlColumn);
    return { row.Title(), url != nullptr ? url : "", row.checked, row.IsSuperItem(),
        row.OutlineLevel() };
}

TEST(BookmarkRows, RowsMadeOnSeveralThreadsStandInTheRecordsOrderAsRowsMadeOneByOne)
{
    BookmarkHandler records;
    // Tens of blocks of rows: folders, untitled bookmarks shown by their
    // URL's name, and unticked ones among them.
    constexpr int kRecords = 50000;
    for (int i = 0; i < kRecords; i++) {
        const uint32 level = static_cast<uint32>(i % 7);
        if (i % 10 == 0) {
            records.AddFolder("Folder " + std::to_string(i), level);
            continue;
        }
        const std::string url = "https://example.com/page/" + std::to_string(i);
        const Bookmark& record
            = records.AddBookmark(url, i % 13 == 0 ? "" : "Page " + std::to_string(i), level);
        if (i % 3 == 0)
            const_cast<Bookmark&>(record).SetSelected(false);
    }
    auto record
        = [&](size_t i) -> const Bookmark& { return *records.RecordAt(static_cast<int32>(i)); };

    BookmarkRows alone, together;
    std::string made;
    alone.Add(*records.RecordAt(0), shown_title(*records.RecordAt(0), made));
    together.Add(*records.RecordAt(0), shown_title(*records.RecordAt(0), made));
    for (size_t i = 1; i < kRecords; i++)
        alone.Add(record(i), shown_title(record(i), made));
    // After a row already there, as a list filled in two goes would be.
    together.AddEach(
        kRecords - 1, [&](size_t i) -> const Bookmark& { return record(i + 1); }, 4);

    // Rows added one by one after them go after them, and take no one's place.
    together.Add(record(5), shown_title(record(5), made));
    ASSERT_EQ(together.Rows().size(), static_cast<size_t>(kRecords) + 1);
    for (size_t i = 0; i < kRecords; i++) {
        SCOPED_TRACE(i);
        ASSERT_EQ(ShownBy(*together.Rows()[i]), ShownBy(*alone.Rows()[i]));
        // A record's own URL is shown in place, not copied.
        if (!record(i).isDir) {
            ASSERT_EQ(together.Rows()[i]->GetColumnContentText(kUrlColumn), record(i).url);
        }
    }
    EXPECT_EQ(ShownBy(*together.Rows().back()), ShownBy(*alone.Rows()[5]));
    EXPECT_EQ(ShownBy(*together.Rows()[13]).title, "example.com/page/13");
    EXPECT_FALSE(together.Rows()[3]->checked);
    together.Clear();
    EXPECT_TRUE(together.Rows().empty());
}

}  // namespace
