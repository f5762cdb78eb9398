/*
 * Builds lists of folders and bookmarks in a BookmarkHandler, runs untick_what_cannot_open() over
 * them and checks each record's selected flag. The flag passed along says whether the destination
 * keeps "place:" queries, and a recycle bin's rows follow the same flag. A second test checks that
 * rows unticked beforehand are not ticked again.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <DefaultTicks.h>

namespace {

// A list read for a pair of stores: what comes unticked, for a destination
// that keeps Firefox's queries and for one that does not.
TEST(DefaultTicks, QueriesAndRecycleBinsComeUntickedUnlessTheDestinationKeepsThem)
{
    // One list in order, where the level alone tells which folder a row is in. The first bin, at
    // level 0, covers the three rows after it (levels 1, 2 and 1); "After the bin" is back at
    // level 0 and stays ticked. The last rows show that the bin's name counts in either case, but
    // only as the whole title and only for a folder.
    const struct {
        const char* title;
        const char* url;  // nullptr for a folder
        uint32 level;
        bool tickedWhereQueriesStay;
        bool tickedElsewhere;
    } rows[] = {
        { "Bookmarks Menu", nullptr, 0, true, true },
        { "Most Visited", "place:sort=8&maxResults=10", 1, true, false },
        { "Recent Tags", "PLACE:type=6&sort=14", 1, true, false },
        { "A page", "https://example.com/", 1, true, true },
        { "Named like one", "https://example.com/place:x", 1, true, true },
        { "$RECYCLE.BIN", nullptr, 0, true, false },
        { "S-1-5-21", nullptr, 1, true, false },
        { "$R1A2B3C", "https://deleted.example/", 2, true, false },
        { "Deleted", "https://deleted.example/2", 1, true, false },
        { "After the bin", "https://kept.example/", 0, true, true },
        { "$Recycle.Bin", nullptr, 0, true, false },
        { "Recycle.Bin notes", nullptr, 0, true, true },
        { "$RECYCLE.BIN", "https://a.bookmark.example/", 0, true, true },
    };
    for (const bool keepsQueries : { true, false }) {
        SCOPED_TRACE(keepsQueries ? "into a store that keeps queries" : "into another store");
        // A new handler for each pass, since unticking changes the records.
        BookmarkHandler state;
        for (const auto& row : rows) {
            if (row.url == nullptr)
                state.AddFolder(row.title, row.level);
            else
                state.AddBookmark(row.url, row.title, row.level);
        }
        untick_what_cannot_open(state, keepsQueries);
        // Record i is compared with row i, which holds because each row adds one record, in order.
        for (int32 i = 0; i < state.CountRecords(); i++) {
            const bool expected
                = keepsQueries ? rows[i].tickedWhereQueriesStay : rows[i].tickedElsewhere;
            EXPECT_EQ(state.RecordAt(i)->IsSelected(), expected) << rows[i].title;
        }
    }
}

// It only unticks: a row the import left unticked (a trash) stays so.
TEST(DefaultTicks, LeavesWhatTheImportUntickedUnticked)
{
    BookmarkHandler state;
    state.AddFolder("Trash", 0);
    state.AddBookmark("https://gone.example/", "Gone", 1);
    state.RecordAt(0)->SetSelected(false);
    state.RecordAt(1)->SetSelected(false);
    // With true, the test above expects every row ticked, so a function that set the flag instead
    // of only clearing it would tick these two again.
    untick_what_cannot_open(state, true);
    EXPECT_FALSE(state.RecordAt(0)->IsSelected());
    EXPECT_FALSE(state.RecordAt(1)->IsSelected());
}

}  // namespace
