/*
 * Checks the outline model without a view: rows are appended in pre-order with a level each, and
 * the list works out parents, shown rows, row positions and selection from them. Two numberings
 * run side by side, the index in the full list and the position among the shown rows. Opening or
 * closing a folder changes only the second, so the expected values are mostly full-list indices,
 * which stay valid throughout. The list is given raw pointers, and the tests own the rows.
 */
#include <CLVListItem.h>
#include <OutlineList.h>

#include <memory>

#include <gtest/gtest.h>

namespace {

// A small tree in pre-order:  0 A/  1 a1  2 B/  3 b1/  4 x  5 b2  6 C
struct Tree {
    Tree()
    {
        const struct {
            uint32 level;
            bool folder;
        } shape[] = { { 0, true }, { 1, false }, { 0, true }, { 1, true }, { 2, false },
            { 1, false }, { 0, false } };
        for (const auto& row : shape) {
            items.push_back(std::make_unique<CLVListItem>(row.level, row.folder, false, 20));
            list.Append(items.back().get());
        }
    }
    // Gives the full-list index of each shown row from top to bottom, so a hidden row appears as a
    // gap in the numbers.
    std::vector<int32> Shown() const
    {
        std::vector<int32> shown;
        for (int32 i = 0; i < list.CountShown(); ++i)
            shown.push_back(list.ShownAt(i));
        return shown;
    }
    std::vector<std::unique_ptr<CLVListItem>> items;
    OutlineList list;
};

}  // namespace

TEST(OutlineList, FullListKeepsEveryRowWhileOnlyOpenChainsShow)
{
    Tree tree;
    EXPECT_EQ(tree.list.CountAll(), 7);
    EXPECT_EQ(tree.list.ParentOf(4), 3);
    // The parent is the nearest earlier row at a lower level: from row 5 (level 1) that passes
    // over 4 (level 2) and 3 (level 1) and ends at 2 (level 0).
    EXPECT_EQ(tree.list.ParentOf(5), 2);
    EXPECT_EQ(tree.list.ParentOf(6), -1);
    EXPECT_EQ(tree.Shown(), (std::vector<int32> { 0, 2, 6 }));

    tree.list.SetExpanded(2, true);
    EXPECT_EQ(tree.Shown(), (std::vector<int32> { 0, 2, 3, 5, 6 }));
    tree.list.SetExpanded(3, true);
    EXPECT_EQ(tree.Shown(), (std::vector<int32> { 0, 2, 3, 4, 5, 6 }));
    // Closing B hides b1's open content too, and opening it again brings it back.
    tree.list.SetExpanded(2, false);
    EXPECT_EQ(tree.Shown(), (std::vector<int32> { 0, 2, 6 }));
    EXPECT_EQ(tree.list.ShownIndexOf(4), -1);
    tree.list.SetExpanded(2, true);
    EXPECT_EQ(tree.Shown(), (std::vector<int32> { 0, 2, 3, 4, 5, 6 }));
    for (int32 i = 0; i < 7; ++i)
        EXPECT_EQ(tree.list.At(i), tree.items[static_cast<size_t>(i)].get());
}

TEST(OutlineList, RowsAppendedBelowAnOpenFolderShowAtOnce)
{
    OutlineList list;
    CLVListItem open(0, true, true, 20), inside(1, false, false, 20);
    CLVListItem closed(0, true, false, 20), hidden(1, false, false, 20);
    for (CLVListItem* item : { &open, &inside, &closed, &hidden })
        list.Append(item);
    EXPECT_EQ(list.CountShown(), 3);
    EXPECT_EQ(list.ShownIndexOf(1), 1);
    EXPECT_EQ(list.ShownIndexOf(3), -1);
    EXPECT_FLOAT_EQ(list.RowTop(2), 40);
    EXPECT_FLOAT_EQ(list.ShownHeight(), 60);
    // The three shown rows of 20 px cover 0 to 60. 39.5 is still in the second, which ends at 40,
    // while 60 is already past the last and gives -1.
    EXPECT_EQ(list.RowAtY(39.5f), 1);
    EXPECT_EQ(list.RowAtY(60), -1);
    list.Clear();
    EXPECT_EQ(list.CountAll(), 0);
    EXPECT_EQ(list.CountShown(), 0);
}

TEST(OutlineList, KeysMoveTheSelectionOverShownRowsAndOpenOrCloseFolders)
{
    Tree tree;
    OutlineList& list = tree.list;
    list.SetExpanded(2, true);  // shown: 0 2 3 5 6
    struct Step {
        NavigationKey key;
        int32 selected;
        std::vector<int32> shown;
    };
    const std::vector<int32> closedB1 = { 0, 2, 3, 5, 6 };
    // The steps build on each other, each starting from the selection and open folders the one
    // before left. With nothing selected, the first Down takes row 0. Down on the last row stays
    // there. PageUp goes from 6, at position 4 of the shown rows, to position 1, which is row 2;
    // PageDown from position 0 reaches position 3, which is row 5.
    const Step steps[] = {
        { NavigationKey::Down, 0, closedB1 },
        { NavigationKey::Down, 2, closedB1 },
        { NavigationKey::Down, 3, closedB1 },
        { NavigationKey::Right, 3, { 0, 2, 3, 4, 5, 6 } },
        { NavigationKey::Down, 4, { 0, 2, 3, 4, 5, 6 } },
        { NavigationKey::Left, 3, { 0, 2, 3, 4, 5, 6 } },  // to the parent
        { NavigationKey::Left, 3, closedB1 },              // closes it
        { NavigationKey::End, 6, closedB1 },
        { NavigationKey::Down, 6, closedB1 },
        { NavigationKey::PageUp, 2, closedB1 },  // 60 px page over 20 px rows: three up
        { NavigationKey::Home, 0, closedB1 },
        { NavigationKey::PageDown, 5, closedB1 },
        { NavigationKey::Up, 3, closedB1 },
    };
    for (const Step& step : steps) {
        list.Navigate(step.key, 60);
        EXPECT_EQ(list.Selection(), step.selected) << "key " << static_cast<int>(step.key);
        EXPECT_EQ(tree.Shown(), step.shown) << "key " << static_cast<int>(step.key);
    }
}

// The selection becomes none rather than moving to the closed folder. A folder closed while it is
// itself selected keeps the selection, as the Left key steps above show.
TEST(OutlineList, ClosingAFolderDropsASelectionHiddenInsideIt)
{
    Tree tree;
    tree.list.SetExpanded(2, true);
    tree.list.Select(5);
    tree.list.SetExpanded(2, false);
    EXPECT_EQ(tree.list.Selection(), -1);
}
