// The selection list's click rules, with real clicks on the window's thread.
#include <algorithm>
#include <filesystem>
#include <set>

#include <BookmarkCLV.h>
#include <BookmarkHandler.h>
#include <BookmarkItem.h>
#include <MButton.h>
#include <Stores.h>
#include <Win_Bookmarks.h>
#include <WizardViews.h>

#include "WizardFixture.h"

using namespace gftest;

namespace {

struct Click {
    const char* title;
    int32 column;
};

class SelectionList : public WizardTest {
protected:
    // A/ holds a1, B/ (holding y and y2) and a2; Top and C/ (holding c1) stand beside it.
    void SetUp() override
    {
        WizardTest::SetUp();
        source = At("favorites");
        make_dir(source + "/A/B");
        make_dir(source + "/C");
        write_favorite(source + "/A/a1.url", "http://a1.example/");
        write_favorite(source + "/A/a2.url", "http://a2.example/");
        write_favorite(source + "/A/B/y.url", "http://y.example/");
        write_favorite(source + "/A/B/y2.url", "http://y2.example/");
        write_favorite(source + "/Top.url", "http://top.example/");
        write_favorite(source + "/C/c1.url", "http://c1.example/");
        Start();
        ImportFrom(BROWSER_EXPLORER, source, BROWSER_NETPOSITIVE, At());
    }

    // Every row's check box, its icon and its record agree; returns the unchecked titles.
    std::set<std::string> Unchecked()
    {
        std::set<std::string> unchecked;
        for (const RowState& row : Rows()) {
            EXPECT_EQ(row.checked, row.selected) << row.title;
            EXPECT_EQ(row.checked, row.tickShown) << row.title;
            if (!row.checked)
                unchecked.insert(row.title);
        }
        return unchecked;
    }

    std::string source;
};

TEST_F(SelectionList, ClicksFollowTheFolderRules)
{
    struct Case {
        const char* what;
        std::vector<Click> clicks;
        std::set<std::string> unchecked;
    };
    const int32 check = kCheckColumn;
    const Case cases[] = {
        { "unchecking a folder unchecks all inside it, collapsed or not", { { "A", check } },
            { "A", "a1", "B", "y", "y2", "a2" } },
        { "unchecking a bookmark changes only it", { { "y", check } }, { "y" } },
        { "checking a bookmark checks its folder chain", { { "A", check }, { "y", check } },
            { "a1", "y2", "a2" } },
        { "checking a top-level bookmark changes only it",
            { { "A", check }, { "Top", check }, { "Top", check } },
            { "A", "a1", "B", "y", "y2", "a2" } },
        { "checking a folder leaves the folder above it", { { "A", check }, { "B", check } },
            { "A", "a1", "a2" } },
        { "checking then unchecking a bookmark keeps its folders checked",
            { { "A", check }, { "y", check }, { "y", check } }, { "a1", "y", "y2", "a2" } },
        { "clicks outside the check cell only select, expand or collapse",
            { { "A", 0 }, { "a1", kKindColumn }, { "a1", kTitleColumn }, { "a1", kUrlColumn },
                { "C", 0 }, { "C", 0 } },
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooseSource(source);  // imports again: every row checked
        ASSERT_EQ(Rows().size(), 9u);
        ASSERT_TRUE(Unchecked().empty());
        for (const Click& click : c.clicks)
            ClickCell(click.title, click.column);
        EXPECT_EQ(Unchecked(), c.unchecked);
    }
}

TEST_F(SelectionList, TickAllAndUntickAllWorkEveryRowAsClicksOnTheTopRowsDo)
{
    MButton* tickAll = nullptr;
    MButton* untickAll = nullptr;
    WithWindow([&](Win_Bookmarks* window) {
        tickAll = wizard_views(window).tickAllButton;
        untickAll = wizard_views(window).untickAllButton;
    });
    const std::set<std::string> all = { "A", "a1", "B", "y", "y2", "a2", "Top", "C", "c1" };
    // A click on a row's check cell, or on one of the two buttons.
    struct Step {
        const char* title;  // nullptr: the button
        MButton* button;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::set<std::string> unchecked;
    };
    const Case cases[] = {
        { "untick all reaches rows in collapsed folders", { { nullptr, untickAll } }, all },
        { "tick all after some unticks checks every row",
            { { "y", nullptr }, { "C", nullptr }, { "Top", nullptr }, { nullptr, tickAll } }, {} },
        { "untick all reaches a checked folder inside an unchecked one",
            { { "A", nullptr }, { "B", nullptr }, { nullptr, untickAll } }, all },
        { "untick all after some unticks unchecks the rest",
            { { "B", nullptr }, { "Top", nullptr }, { nullptr, untickAll } }, all },
        { "tick all undoes untick all", { { nullptr, untickAll }, { nullptr, tickAll } }, {} },
        { "the rules hold after it: a bookmark checks its folder chain",
            { { nullptr, untickAll }, { "y", nullptr } }, { "a1", "y2", "a2", "Top", "C", "c1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooseSource(source);  // imports again: every row checked, every folder closed
        for (const Step& step : c.steps) {
            if (step.title != nullptr) {
                ClickCell(step.title, kCheckColumn);
                continue;
            }
            HeadlessWindowSystem::Click(step.button, BPoint(3, 3));
            // The button posts to the window; whatever runs on its thread after that sees it done.
            Win_Main->RunOnWindowThreadAndWait([] {});
        }
        EXPECT_EQ(Unchecked(), c.unchecked);
    }
}

TEST_F(SelectionList, TheLastRowTogglesAlone)
{
    const std::string last = Rows().back().title;
    ClickCell(last, kCheckColumn);
    EXPECT_EQ(Unchecked(), std::set<std::string> { last });
    ClickCell(last, kCheckColumn);
    EXPECT_TRUE(Unchecked().empty());
}

TEST_F(SelectionList, SpaceWorksTheSelectedRowsCheckBoxAndNoOtherKeyDoes)
{
    // Enter and the arrows only move the selection or fold.
    ClickCell("Top", kTitleColumn);
    PressKey("\n");
    PressKey("\x1f");  // down arrow
    EXPECT_TRUE(Unchecked().empty());

    // Space follows the click rules: up to A, down to B; B off unchecks y and y2,
    // then y back on checks B again but not y2.
    ClickCell("A", kTitleColumn);
    PressKey(" ");
    EXPECT_EQ(Unchecked(), (std::set<std::string> { "A", "a1", "B", "y", "y2", "a2" }));
    PressKey(" ");
    EXPECT_TRUE(Unchecked().empty());
    ClickCell("B", kTitleColumn);
    PressKey(" ");
    ClickCell("y", kTitleColumn);
    PressKey(" ");
    EXPECT_EQ(Unchecked(), std::set<std::string> { "y2" });
}

TEST_F(SelectionList, TheListTakesItsFirstRowWhenTabbedIntoAndAClickPicksItsOwn)
{
    Win_Bookmarks* window = Win_Main;
    auto focusAndSelection = [&] {
        std::pair<bool, int32> state { false, -2 };
        WithWindow([&](Win_Bookmarks* w) {
            state = { w->CurrentFocus() == wizard_views(w).bookmarkList,
                wizard_views(w).bookmarkList->FullListCurrentSelection(0) };
        });
        return state;
    };
    ASSERT_EQ(focusAndSelection().second, -1);
    for (int tab = 0; tab < 20 && !focusAndSelection().first; tab++)
        HeadlessWindowSystem::TypeToFocus(window, "\t");
    ASSERT_TRUE(focusAndSelection().first) << "Tab never reached the list";
    // The keys work at once: Space checks off the first row.
    EXPECT_EQ(focusAndSelection().second, 0);
    const std::string first = Rows().front().title;
    HeadlessWindowSystem::TypeToFocus(window, " ");
    EXPECT_TRUE(Unchecked().count(first) == 1) << first;
    // Focus that comes back finds the selection as it was.
    HeadlessWindowSystem::TypeToFocus(window, "\x1f");  // down arrow
    const int32 moved = focusAndSelection().second;
    EXPECT_GT(moved, 0);
    for (int tab = 0; tab < 20 && focusAndSelection().first; tab++)
        HeadlessWindowSystem::TypeToFocus(window, "\t");
    for (int tab = 0; tab < 20 && !focusAndSelection().first; tab++)
        HeadlessWindowSystem::TypeToFocus(window, "\t");
    EXPECT_EQ(focusAndSelection().second, moved);

    // After a new import nothing is selected; a click on a folder's expander
    // gives the list the focus and opens the folder, selecting nothing.
    ChooseSource(source);
    ASSERT_EQ(focusAndSelection().second, -1);
    ClickExpander("A");
    EXPECT_TRUE(focusAndSelection().first);
    EXPECT_EQ(focusAndSelection().second, -1);
}

TEST_F(SelectionList, AClickWhileTheNextImportRunsReachesNoRecord)
{
    // Top's check cell, while the rows of this import are shown.
    ClickCell("Top", kTitleColumn);
    BookmarkCLV* list = nullptr;
    BPoint checkCell;
    WithWindow([&](Win_Bookmarks* window) {
        list = wizard_views(window).bookmarkList;
        const BRect cell = list->FullListItemAt(list->FullListCurrentSelection(0))
                               ->ItemColumnFrame(kCheckColumn, list);
        checkCell = BPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    });

    // The next import waits in an alert (a link back to the top) while the user clicks.
    std::filesystem::create_directory_symlink(source, source + "/C/loop");
    int32 rowsDuringImport = -1;
    int32 recordsDuringImport = -1;
    system->SetAlertScript([&](const AlertRequest& request) {
        HeadlessWindowSystem::Click(list, checkCell);
        WithWindow([&](Win_Bookmarks* window) {
            rowsDuringImport = wizard_views(window).bookmarkList->FullListCountItems();
        });
        recordsDuringImport = BookHandler->CountRecords();
        return static_cast<int32>(request.buttons.size()) - 1;
    });
    ChooseSource(source);
    EXPECT_EQ(rowsDuringImport, 0);
    EXPECT_GT(recordsDuringImport, 0);
    EXPECT_EQ(Rows().size(), 10u);
    EXPECT_TRUE(Unchecked().empty());
}

}  // namespace
