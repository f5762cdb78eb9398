// Which rows of the selection list are marked as repeats: a bookmark whose
// URL an earlier bookmark row has, whatever lies between them.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BookmarkItem.h>

namespace {

struct Row {
    const char* url;
    bool isDir;
    bool repeat;  // what the row must be marked
};

std::vector<bool> MarkedRepeats(std::vector<std::unique_ptr<BookmarkItem>>& items)
{
    std::vector<BookmarkItem*> rows;
    for (auto& item : items)
        rows.push_back(item.get());
    mark_repeats(rows);
    std::vector<bool> marked;
    for (BookmarkItem* row : rows)
        marked.push_back(row->IsRepeat());
    return marked;
}

TEST(Repeats, AnEarlierBookmarkOfTheSameUrlMakesARepeatAndNothingElseDoes)
{
    const Row table[] = {
        { "http://a/", false, false },
        { "http://b/", false, false },
        { "http://a/", false, true },
        { "", false, false },  // no URL: never a repeat, however many
        { "", false, false },
        { "http://A/", false, false },  // another text is another URL
        { "http://a/x", false, false },
        { "http://b/", false, true },
        { "http://a/", false, true },
    };
    std::vector<std::unique_ptr<BookmarkItem>> items;
    std::vector<bool> expected;
    for (const Row& row : table) {
        items.push_back(std::make_unique<BookmarkItem>(row.url, "t", row.isDir, true, 0));
        expected.push_back(row.repeat);
    }
    EXPECT_EQ(MarkedRepeats(items), expected);

    // Marked afresh in the opposite order: the first of each URL now is no
    // repeat, and the rows marked before are marked again only where a repeat.
    std::reverse(items.begin(), items.end());
    EXPECT_EQ(MarkedRepeats(items),
        (std::vector<bool> { false, false, false, false, false, false, true, true, true }));
}

TEST(Repeats, ALongListWithManyUrlsSharedIsMarkedAsASetOfSeenUrlsWouldMarkIt)
{
    // Enough rows and shared URLs for the table to wrap and chain its slots.
    std::vector<std::unique_ptr<BookmarkItem>> items;
    std::vector<bool> expected;
    std::set<std::string> seen;
    for (int i = 0; i < 5000; i++) {
        const std::string url = "http://host/" + std::to_string((i * 7919) % 1500);
        items.push_back(std::make_unique<BookmarkItem>(url.c_str(), "t", false, true, 0));
        expected.push_back(!seen.insert(url).second);
    }
    EXPECT_EQ(MarkedRepeats(items), expected);
}

}  // namespace
