#include <BookmarkColumns.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The selection list's five columns with widths of their own (160 and 300 for
// title and URL), none sharing the width in view: the geometry of outline
// indents and of the stretched last column in plain numbers.
void add_fixed_width_columns(ColumnListView* list)
{
    const uint32 passesIndent = CLV_NOT_MOVABLE | CLV_NOT_RESIZABLE | CLV_LOCK_AT_BEGINNING
        | CLV_MERGE_WITH_RIGHT | CLV_PUSH_PASS;
    list->AddColumn(
        new CLVColumn(nullptr, 20, CLV_EXPANDER | CLV_NOT_MOVABLE | CLV_LOCK_AT_BEGINNING, 20));
    list->AddColumn(new CLVColumn(nullptr, 20, passesIndent, 20));
    list->AddColumn(new CLVColumn(nullptr, 20, passesIndent, 20));
    list->AddColumn(new CLVColumn("Title", 160, CLV_SORT_KEYABLE, 20));
    list->AddColumn(new CLVColumn("URL", 300, CLV_SORT_KEYABLE, 20));
}

// The selection list's five columns, and a tree in pre-order:
//   0 A/ (level 0)  1 a1  2 B/  3 b1/ (level 1)  4 x (level 2)  5 b2  6 C
struct ListFixture : ::testing::Test {
    ListFixture()
    {
        list = new ColumnListView(BRect(10, 10, 336, 296), &container, nullptr, 0,
            B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, true, true,
            true, B_NO_BORDER, be_plain_font);
        add_fixed_width_columns(list);
        const struct {
            uint32 level;
            bool folder;
        } shape[] = { { 0, true }, { 1, false }, { 0, true }, { 1, true }, { 2, false },
            { 1, false }, { 0, false } };
        for (const auto& row : shape) {
            rows.push_back(std::make_unique<CLVEasyItem>(row.level, row.folder, false, 20));
            rows.back()->SetColumnContent(3, "title", false);
            list->AddItem(rows.back().get());
        }
    }
    ~ListFixture() override { delete container; }

    std::vector<int32> Shown() const
    {
        std::vector<int32> shown;
        for (int32 i = 0; i < list->CountItems(); ++i)
            shown.push_back(list->FullListIndexOf(list->ItemAt(i)));
        return shown;
    }
    BPoint Centre(BRect rect) const
    {
        return BPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    void Press(uint8 key)
    {
        const char bytes[2] = { static_cast<char>(key), 0 };
        list->KeyDown(bytes, 1);
    }

    CLVContainerView* container = nullptr;
    ColumnListView* list = nullptr;
    std::vector<std::unique_ptr<CLVEasyItem>> rows;
};

}  // namespace

TEST_F(ListFixture, FullListHoldsEveryRowWhileFoldersHideTheirContent)
{
    EXPECT_EQ(container->List(), list);
    EXPECT_EQ(list->Parent(), container);
    ASSERT_EQ(list->FullListCountItems(), 7);
    for (int32 i = 0; i < 7; ++i)
        EXPECT_EQ(list->FullListItemAt(i), rows[static_cast<size_t>(i)].get());
    EXPECT_EQ(Shown(), (std::vector<int32> { 0, 2, 6 }));
    list->Expand(rows[2].get());
    list->Expand(rows[3].get());
    EXPECT_EQ(Shown(), (std::vector<int32> { 0, 2, 3, 4, 5, 6 }));
    list->Collapse(rows[2].get());
    EXPECT_EQ(Shown(), (std::vector<int32> { 0, 2, 6 }));
    EXPECT_FALSE(rows[4]->ItemColumnFrame(1, list).IsValid());  // hidden: no cell

    list->MakeEmpty();
    EXPECT_EQ(list->FullListCountItems(), 0);
    EXPECT_EQ(list->CountItems(), 0);
    EXPECT_EQ(list->FullListCurrentSelection(0), -1);
    EXPECT_EQ(rows[3]->OutlineLevel(), 1u);  // the rows are still there, not destroyed
}

// The rows added in one insertion are the list the rows added one by one
// make: the same outline, the same shown rows and the same extent; a list
// holding a null adds nothing.
TEST_F(ListFixture, RowsAddedAtOnceMakeTheListTheyMakeOneByOne)
{
    CLVContainerView* otherContainer = nullptr;
    auto* other = new ColumnListView(BRect(10, 10, 336, 296), &otherContainer, nullptr, 0,
        B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, true, true, true,
        B_NO_BORDER, be_plain_font);
    add_fixed_width_columns(other);
    std::vector<CLVListItem*> items;
    for (const auto& row : rows)
        items.push_back(row.get());
    items.insert(items.begin() + 3, nullptr);
    EXPECT_FALSE(other->AddItems(items));
    EXPECT_EQ(other->FullListCountItems(), 0);
    items.erase(items.begin() + 3);
    // What the rows added one by one show, two folders open.
    list->Expand(rows[2].get());
    list->Expand(rows[3].get());
    const std::vector<int32> shownOneByOne = Shown();
    const BRect extentOneByOne = list->Bounds();
    list->Collapse(rows[3].get());
    list->Collapse(rows[2].get());
    list->MakeEmpty();
    ASSERT_TRUE(other->AddItems(items));

    ASSERT_EQ(other->FullListCountItems(), 7);
    for (int32 i = 0; i < 7; ++i)
        EXPECT_EQ(other->FullListItemAt(i), rows[static_cast<size_t>(i)].get());
    EXPECT_EQ(other->CountItems(), 3);
    other->Expand(rows[2].get());
    other->Expand(rows[3].get());
    std::vector<int32> shownAtOnce;
    for (int32 i = 0; i < other->CountItems(); ++i)
        shownAtOnce.push_back(other->FullListIndexOf(other->ItemAt(i)));
    EXPECT_EQ(shownAtOnce, shownOneByOne);
    EXPECT_EQ(other->Bounds(), extentOneByOne);
    other->MakeEmpty();
    delete otherContainer;
}

TEST_F(ListFixture, ItemColumnFrameCarriesTheIndentOnColumnsOneToThree)
{
    list->Expand(rows[2].get());
    list->Expand(rows[3].get());  // shown: 0 2 3 4 5 6, 20 px each
    struct Row {
        int32 index;
        uint32 level;
        float top;
    };
    const Row levels[] = { { 2, 0, 20 }, { 3, 1, 40 }, { 4, 2, 60 } };
    // Column edges at level 0: 0 20 40 60 220 520.
    const float lefts[] = { 0, 20, 40, 60, 220 };
    const float rights[] = { 19, 39, 59, 219, 519 };
    for (const Row& row : levels) {
        const float indent = 20.0f * static_cast<float>(row.level);
        for (int32 column = 0; column < 5; ++column) {
            const BRect cell = rows[static_cast<size_t>(row.index)]->ItemColumnFrame(column, list);
            const bool moves = column >= 1 && column <= 3;
            const bool passesOn = column == 1 || column == 2;
            EXPECT_EQ(cell.left, lefts[column] + (moves ? indent : 0))
                << column << "@" << row.level;
            EXPECT_EQ(cell.right, rights[column] + (passesOn ? indent : 0))
                << column << "@" << row.level;
            EXPECT_EQ(cell.top, row.top) << column << "@" << row.level;
            EXPECT_EQ(cell.bottom, row.top + 19) << column << "@" << row.level;
        }
    }
}

TEST_F(ListFixture, TheLastColumnStretchesToTheRightEdgeOfWhatIsInView)
{
    // Columns of 520 pixels in all: in a wider view the URL column takes the rest.
    list->SetViewportSize(700, 300);
    EXPECT_EQ(list->ShownColumnWidth(4), 480);
    EXPECT_EQ(rows[0]->ItemColumnFrame(4, list).right, 699);
    EXPECT_EQ(list->ShownColumnWidth(3), 160);
    list->MouseDown(BPoint(650, 5));
    EXPECT_EQ(list->FullListCurrentSelection(0), 0);
    // In a narrower one it keeps its own width, and the extent is the columns'.
    list->SetViewportSize(400, 300);
    EXPECT_EQ(list->ShownColumnWidth(4), 300);
    EXPECT_EQ(rows[0]->ItemColumnFrame(4, list).right, 519);
    EXPECT_EQ(list->DataWidth(), 520);
}

TEST_F(ListFixture, ExpanderClickOpensAndClosesOtherClicksSelect)
{
    list->Expand(rows[2].get());  // shown: 0 2 3 5 6; row 3 (b1/) is at level 1
    const BRect expander = list->ExpanderFrame(3);
    EXPECT_EQ(expander.left, 20);  // just before its indented check cell
    list->MouseDown(Centre(expander));
    EXPECT_TRUE(rows[3]->IsExpanded());
    EXPECT_EQ(Shown(), (std::vector<int32> { 0, 2, 3, 4, 5, 6 }));
    EXPECT_EQ(list->FullListCurrentSelection(0), -1);  // opening selects nothing
    list->MouseDown(Centre(expander));
    EXPECT_FALSE(rows[3]->IsExpanded());

    // The same x on a row without an expander, and any other cell, selects.
    list->MouseDown(BPoint(Centre(expander).x, list->ItemFrame(5).top + 3));
    EXPECT_EQ(list->FullListCurrentSelection(0), 5);
    list->MouseDown(Centre(rows[6]->ItemColumnFrame(1, list)));
    EXPECT_EQ(list->FullListCurrentSelection(0), 6);
    list->MouseDown(Centre(rows[0]->ItemColumnFrame(4, list)));
    EXPECT_EQ(list->FullListCurrentSelection(0), 0);
    EXPECT_FALSE(rows[0]->IsExpanded());
    list->MouseDown(BPoint(5, list->DataHeight() + 10));  // below the rows: nothing changes
    EXPECT_EQ(list->FullListCurrentSelection(0), 0);
}

TEST_F(ListFixture, KeysMoveTheSelectionAndOpenOrCloseTheSelectedFolder)
{
    list->MouseDown(Centre(rows[2]->ItemColumnFrame(3, list)));
    ASSERT_EQ(list->FullListCurrentSelection(0), 2);
    Press(B_RIGHT_ARROW);
    EXPECT_TRUE(rows[2]->IsExpanded());
    Press(B_DOWN_ARROW);
    Press(B_DOWN_ARROW);
    EXPECT_EQ(list->FullListCurrentSelection(0), 5);
    Press(B_LEFT_ARROW);  // a bookmark: to its folder
    EXPECT_EQ(list->FullListCurrentSelection(0), 2);
    Press(B_LEFT_ARROW);  // an open folder: closes it
    EXPECT_FALSE(rows[2]->IsExpanded());
    Press(kListKeyEnd);
    EXPECT_EQ(list->FullListCurrentSelection(0), 6);
    Press(kListKeyHome);
    EXPECT_EQ(list->FullListCurrentSelection(0), 0);
    Press(B_SPACE);  // not a navigation key: nothing happens
    EXPECT_EQ(list->FullListCurrentSelection(0), 0);
    EXPECT_EQ(list->TakeOutlineChanges(), (std::vector<int32> { 2, 2 }));
}

TEST_F(ListFixture, ACellFarDownTheListCanBeInvalidated)
{
    // The view spans all its rows, so a cell below the part in view is still
    // inside it and its redraw is not lost.
    std::vector<std::unique_ptr<CLVEasyItem>> more;
    for (int i = 0; i < 100; ++i) {
        more.push_back(std::make_unique<CLVEasyItem>(0, false, false, 20));
        list->AddItem(more.back().get());
    }
    const BRect cell = more.back()->ItemColumnFrame(1, list);
    ASSERT_GT(cell.top, 2000);
    EXPECT_GE(list->Bounds().Height() + 1, list->DataHeight());
    list->Invalidate(cell);
    EXPECT_TRUE(list->PendingUpdate().Contains(cell));
}

namespace {

// The selection list's own columns, rows of a title and a URL at the top level.
struct BookmarkColumnsFixture : ::testing::Test {
    BookmarkColumnsFixture()
    {
        list = new ColumnListView(BRect(0, 0, 699, 299), &container, nullptr, 0,
            B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, true, true,
            true, B_NO_BORDER, be_plain_font);
        AddBookmarkColumns(list);
    }
    ~BookmarkColumnsFixture() override { delete container; }

    CLVEasyItem* Add(const std::string& title, const std::string& url, uint32 level = 0)
    {
        rows.push_back(std::make_unique<CLVEasyItem>(level, false, false, 20));
        rows.back()->SetColumnContent(kTitleColumn, title.c_str(), false);
        rows.back()->SetColumnContent(kUrlColumn, url.c_str(), false);
        list->AddItem(rows.back().get());
        return rows.back().get();
    }
    float Room(int32 row, int32 column) const
    {
        const BRect cell = rows[static_cast<size_t>(row)]->ItemColumnFrame(column, list);
        return cell.Width() + 1 - kCellTextInset;
    }

    CLVContainerView* container = nullptr;
    ColumnListView* list = nullptr;
    std::vector<std::unique_ptr<CLVEasyItem>> rows;
};

// Whole UTF-8 characters only: no byte of a character without the others.
bool is_whole_utf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        if (lead >= 0x80 && lead < 0xc0)
            return false;
        for (size_t k = 1; k < length; ++k)
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

}  // namespace

TEST_F(BookmarkColumnsFixture, TitleAndUrlSplitTheWidthInViewTheTitleTakingTheLargerPart)
{
    Add("title", "http://example.org/");
    for (const float width : { 200.0f, 327.0f, 700.0f, 1900.0f }) {
        list->SetViewportSize(width, 300);
        const float title = list->ShownColumnWidth(kTitleColumn);
        const float url = list->ShownColumnWidth(kUrlColumn);
        EXPECT_EQ(title + url, width - 60) << width;
        EXPECT_GE(title, (width - 60) / 2) << width;
        EXPECT_GT(url, (width - 60) / 4) << width;
        // Nothing to scroll sideways: the URL ends at the right edge.
        EXPECT_EQ(rows[0]->ItemColumnFrame(kUrlColumn, list).right, width - 1) << width;
        EXPECT_EQ(list->DataWidth(), width) << width;
    }
}

TEST_F(BookmarkColumnsFixture, ADraggedColumnKeepsItsWidthWhateverTheViewDoesLater)
{
    Add("title", "http://example.org/");
    list->SetViewportSize(700, 300);
    const float urlBefore = list->ShownColumnWidth(kUrlColumn);
    list->SetColumnWidth(kTitleColumn, 250);
    EXPECT_FALSE(list->SharesFreeWidth());
    EXPECT_EQ(list->ShownColumnWidth(kTitleColumn), 250);
    // The URL column keeps its place at the right edge.
    EXPECT_EQ(list->ShownColumnWidth(kUrlColumn), 700 - 60 - 250);
    for (const float width : { 1400.0f, 400.0f, 700.0f }) {
        list->SetViewportSize(width, 300);
        EXPECT_EQ(list->ShownColumnWidth(kTitleColumn), 250) << width;
        // No narrower than it was shown when the drag began; wider to reach the edge.
        EXPECT_EQ(list->ShownColumnWidth(kUrlColumn), std::max(urlBefore, width - 60 - 250))
            << width;
    }
}

TEST_F(BookmarkColumnsFixture, TextsThatDoNotFitEndInAnEllipsisAfterAsMuchAsFits)
{
    const std::string forty = "Forty characters of a bookmark's title!!";
    ASSERT_EQ(forty.size(), 40u);
    std::string longTitle;
    while (longTitle.size() < 200)
        longTitle += "Ünïcödé headline, ";
    const std::string longUrl = "https://example.org/" + std::string(300, 'p') + "/end";
    Add(forty, "http://example.org/");
    Add(longTitle, longUrl);
    Add(longTitle, "", 3);  // deeper: less room for the same text
    list->SetViewportSize(700, 300);

    EXPECT_EQ(list->ShownCellText(0, kTitleColumn), forty);
    EXPECT_EQ(list->ShownCellText(0, kUrlColumn), "http://example.org/");
    const std::string ellipsis = "…";
    const struct {
        int32 row;
        int32 column;
        const std::string& text;
    } cut[] = { { 1, kTitleColumn, longTitle }, { 1, kUrlColumn, longUrl },
        { 2, kTitleColumn, longTitle } };
    for (const auto& cell : cut) {
        const std::string shown = list->ShownCellText(cell.row, cell.column);
        ASSERT_GT(shown.size(), ellipsis.size());
        const std::string kept = shown.substr(0, shown.size() - ellipsis.size());
        EXPECT_EQ(shown.substr(kept.size()), ellipsis) << shown;
        EXPECT_EQ(cell.text.compare(0, kept.size(), kept), 0) << shown;
        EXPECT_TRUE(is_whole_utf8(kept)) << shown;
        const float room = Room(cell.row, cell.column);
        EXPECT_LE(list->StringWidth(shown.c_str()), room) << shown;
        // As much as fits: one more character would not.
        size_t next = kept.size() + 1;
        while (
            next < cell.text.size() && (static_cast<unsigned char>(cell.text[next]) & 0xc0) == 0x80)
            ++next;
        const std::string more = cell.text.substr(0, next) + ellipsis;
        EXPECT_GT(list->StringWidth(more.c_str()), room) << shown;
    }
    EXPECT_LT(
        list->ShownCellText(2, kTitleColumn).size(), list->ShownCellText(1, kTitleColumn).size());
}

TEST_F(BookmarkColumnsFixture, ARowsTooltipTellsItsTitleAndUrlWhole)
{
    const std::string longTitle(120, 't');
    Add(longTitle, "https://example.org/a");
    Add("Untitled URL", "");
    list->SetViewportSize(700, 300);
    EXPECT_EQ(list->RowToolTip(0), longTitle + "\nhttps://example.org/a");
    EXPECT_EQ(list->RowToolTip(1), "Untitled URL");
    // Wherever the pointer rests on the row, its check box too; below the rows, none.
    const BRect check = rows[0]->ItemColumnFrame(kCheckColumn, list);
    EXPECT_EQ(list->ToolTipAt(BPoint(check.left + 2, check.top + 2)), list->RowToolTip(0));
    const BRect url = rows[1]->ItemColumnFrame(kUrlColumn, list);
    EXPECT_EQ(list->ToolTipAt(BPoint(url.right - 2, url.top + 2)), "Untitled URL");
    EXPECT_EQ(list->ToolTipAt(BPoint(30, 200)), "");
}

// A text set without a copy is the caller's own, read in place; with a copy
// it is the row's, whatever becomes of the caller's. Columns past the first
// five hold their cells too, those passed over empty.
TEST(ColumnListText, ACellKeepsATextInPlaceOrACopyAsAsked)
{
    CLVEasyItem row;
    char borrowed[] = "borrowed";
    char copied[] = "copied";
    row.SetColumnContent(3, borrowed, false, false);
    row.SetColumnContent(4, copied, false, true);
    std::strcpy(copied, "CHANGE");
    EXPECT_EQ(row.GetColumnContentText(3), borrowed);
    EXPECT_STREQ(row.GetColumnContentText(4), "copied");
    EXPECT_EQ(row.CellAt(4)->text.size(), 6u);
    borrowed[0] = 'B';
    EXPECT_STREQ(row.GetColumnContentText(3), "Borrowed");

    row.SetColumnContent(7, "seventh", false);
    for (int32 column : { 0, 5, 6 }) {
        ASSERT_NE(row.CellAt(column), nullptr) << column;
        EXPECT_EQ(row.CellAt(column)->kind, CLVEasyItem::Cell::Kind::Empty) << column;
    }
    EXPECT_STREQ(row.GetColumnContentText(7), "seventh");
    EXPECT_EQ(row.CellAt(8), nullptr);
    EXPECT_STREQ(row.GetColumnContentText(4), "copied");
    // An empty or missing text is an empty one, zero-terminated.
    row.SetColumnContent(4, nullptr, false, false);
    EXPECT_STREQ(row.GetColumnContentText(4), "");
}

TEST(ColumnListText, ColumnsThatDoNotElideShowTheirTextWholeToBeClipped)
{
    CLVContainerView* container = nullptr;
    auto* list = new ColumnListView(BRect(0, 0, 99, 99), &container);
    list->AddColumn(new CLVColumn("Name", 50));
    CLVEasyItem row;
    const std::string text(80, 'x');
    row.SetColumnContent(0, text.c_str(), false);
    list->AddItem(&row);
    EXPECT_EQ(list->ShownCellText(0, 0), text);
    EXPECT_EQ(list->RowToolTip(0), "");
    // A cell that asks to be truncated is, in any column.
    row.SetColumnContent(0, text.c_str(), true);
    EXPECT_EQ(list->ShownCellText(0, 0).substr(list->ShownCellText(0, 0).size() - 3), "…");
    list->MakeEmpty();
    delete container;
}
