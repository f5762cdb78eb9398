// The column list on the Qt window system (offscreen): real clicks on what the
// tree view draws reach the list's MouseDown with a point inside the cell that
// was clicked, at any scroll position and column width.
#include <Bitmap.h>
#include <BookmarkColumns.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListQtDriver.h>
#include <ColumnListView.h>
#include <UseQtWindowSystem.h>
#include <Window.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The selection list's five columns with widths of their own (160 and 300 for
// title and URL), none sharing the width in view: the geometry of outline
// indents and of the stretched last column in plain numbers.
void add_fixed_width_columns(ColumnListView* list)
{
    const uint32 passesIndent = CLV_NOT_MOVABLE | CLV_NOT_RESIZABLE | CLV_LOCK_AT_BEGINNING
        | CLV_MERGE_WITH_RIGHT | CLV_PUSH_PASS;
    // Three columns of 20 put the title's left edge at 60; its 160 put the URL's at 220, and the
    // URL's 300 end the row at 520. The tests below count with these sums. The last argument of
    // each column is its minimum width.
    list->AddColumn(
        new CLVColumn(nullptr, 20, CLV_EXPANDER | CLV_NOT_MOVABLE | CLV_LOCK_AT_BEGINNING, 20));
    list->AddColumn(new CLVColumn(nullptr, 20, passesIndent, 20));
    list->AddColumn(new CLVColumn(nullptr, 20, passesIndent, 20));
    list->AddColumn(new CLVColumn("Title", 160, CLV_SORT_KEYABLE, 20));
    list->AddColumn(new CLVColumn("URL", 300, CLV_SORT_KEYABLE, 20));
}

// Colours of the system map (no nearest-colour rounding when drawn).
constexpr rgb_color kCheckColor = { 204, 0, 0, 255 };
constexpr rgb_color kIconColor = { 0, 0, 204, 255 };

// The rectangle's edges are inclusive, so 0 to 15 gives 16 by 16 pixels, and B_CMAP8 takes one
// byte for each: 256 equal bytes. A single flat colour is what lets a click find the cell by what
// is drawn.
std::unique_ptr<BBitmap> solid_icon(rgb_color color)
{
    auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, 15, 15), B_CMAP8);
    std::vector<uint8> bits(256, index_for_color(color));
    bitmap->SetBits(bits.data(), 256, 0, B_CMAP8);
    return bitmap;
}

// Notes what reaches the list and then lets the base class handle the click, so selection and
// expanding work as usual.
class RecordingList : public ColumnListView {
public:
    using ColumnListView::ColumnListView;
    void MouseDown(BPoint where) override
    {
        points.push_back(where);
        // Taken before the base class runs, so it describes the state in which the click was
        // delivered.
        lockedHere = Window()->IsLocked() && Window()->IsWindowThread();
        ColumnListView::MouseDown(where);
    }
    void ColumnWidthChanged(int32 column, float width) override
    {
        widthChanges.emplace_back(column, width);
    }
    // Grows by one for each MouseDown. Tests compare its size before and after an action to tell
    // one click from none or several.
    std::vector<BPoint> points;
    bool lockedHere = false;  // on the window's thread, holding its lock
    std::vector<std::pair<int32, float>> widthChanges;
};

class QtColumnList : public ::testing::Test {
protected:
    static void SetUpTestSuite() { use_qt_window_system(); }

    // Builds 500 rows, five per folder: folder n is row 5n, its sub-folder 5n + 1, that one's
    // bookmarks 5n + 2 and 5n + 3, and its own bookmark 5n + 4. Folders start closed, so Qt shows
    // 100 rows. The bitmaps are made first because the rows are given pointers to them.
    void SetUp() override
    {
        check = solid_icon(kCheckColor);
        icon = solid_icon(kIconColor);
        window = new BWindow(BRect(100, 100, 459, 419), "List", B_TITLED_WINDOW, 0);
        CLVContainerView* container = nullptr;
        list = new RecordingList(BRect(10, 10, 336, 296), &container, nullptr, 0,
            B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, true, true,
            true, B_NO_BORDER, be_plain_font);
        add_fixed_width_columns(list);
        // 100 folders, each with a sub-folder of two bookmarks and a bookmark.
        for (int folder = 0; folder < 100; ++folder) {
            for (const auto& [level, isFolder] : { std::pair { 0u, true }, { 1u, true },
                     { 2u, false }, { 2u, false }, { 1u, false } }) {
                rows.push_back(std::make_unique<CLVEasyItem>(level, isFolder, false, 20));
                rows.back()->SetColumnContent(1, check.get(), 2.0f, false);
                rows.back()->SetColumnContent(2, icon.get(), 2.0f, false);
                rows.back()->SetColumnContent(3, "A title", false);
                rows.back()->SetColumnContent(4, "http://example.org/", false);
            }
        }
        window->AddChild(container);
        container->MoveTo(10, 10);
        container->ResizeTo(326, 286);
        // Filled under one lock, as the step driver does, after the window is up.
        window->Show();
        ASSERT_TRUE(qt_wait_for_list_paint(list));
        ASSERT_TRUE(window->Lock());
        // The list gets plain pointers and the fixture keeps ownership, so rows must stay alive as
        // long as the list does.
        for (auto& row : rows)
            list->AddItem(row.get());
        window->Unlock();
        ASSERT_TRUE(qt_wait_for([&] { return qt_shown_rows(list).size() == 100; }));
    }

    // The window goes first. The condition never holds, so the wait lasts its full 50 milliseconds
    // and lets the closing finish before the fixture's members, rows and bitmaps among them, are
    // destroyed.
    void TearDown() override
    {
        ASSERT_TRUE(window->Lock());
        window->Quit();
        qt_wait_for([] { return false; }, 50);
    }

    // The row is an index into rows, which is the position in the full list, closed folders
    // included, and not the position on screen. The frame is read under the window lock because it
    // depends on the list's current layout.
    BRect Cell(int32 row, int32 column)
    {
        window->Lock();
        const BRect frame = rows[static_cast<size_t>(row)]->ItemColumnFrame(column, list);
        window->Unlock();
        return frame;
    }

    // Clicks what is drawn in a colour in a row and expects the point in that cell.
    void ExpectClickInside(int32 row, rgb_color color, int32 column)
    {
        const size_t before = list->points.size();
        ASSERT_TRUE(qt_click_drawn_color(list, row, color)) << "row " << row << " not drawn";
        ASSERT_EQ(list->points.size(), before + 1);
        const BPoint where = list->points.back();
        EXPECT_TRUE(Cell(row, column).Contains(where))
            << "row " << row << ": (" << where.x << ", " << where.y << ") outside ["
            << Cell(row, column).left << ", " << Cell(row, column).top << ", "
            << Cell(row, column).right << ", " << Cell(row, column).bottom << "]";
        EXPECT_TRUE(list->lockedHere);
        EXPECT_EQ(list->FullListCurrentSelection(0), row);
    }

    std::unique_ptr<BBitmap> check;
    std::unique_ptr<BBitmap> icon;
    BWindow* window = nullptr;
    RecordingList* list = nullptr;
    std::vector<std::unique_ptr<CLVEasyItem>> rows;
};

}  // namespace

TEST_F(QtColumnList, AClickOnADrawnCheckCellLandsInsideItsFrameAtEveryOutlineLevel)
{
    // Row 0 is the first folder and row 5 the second, both at level 0, where no indent shifts the
    // cells.
    ExpectClickInside(0, kCheckColor, 1);
    ExpectClickInside(5, kIconColor, 2);
    // Open folder 0 and its sub-folder with clicks on their drawn expanders.
    ASSERT_TRUE(qt_click_column(list, 0, 0));
    // Opening folder 0 adds its two direct children, rows 1 and 4, to the 100 shown; the
    // sub-folder stays closed.
    ASSERT_TRUE(qt_wait_for([&] { return qt_shown_rows(list).size() == 102; }));
    ASSERT_TRUE(qt_click_column(list, 1, 0));  // level 1: its expander is not in column 0
    EXPECT_EQ(qt_shown_rows(list).size(), 102);
    EXPECT_EQ(list->FullListCurrentSelection(0), 1);
    window->Lock();
    // One level moves the expander right by 20, out of column 0 and into the range from 20. That
    // is why the click in column 0 above selected row 1 without opening it.
    const BRect expander = list->ExpanderFrame(1);
    window->Unlock();
    EXPECT_FALSE(rows[1]->IsExpanded());
    ExpectClickInside(1, kCheckColor, 1);
    window->Lock();
    // Opened through the list itself this time, so Qt has to follow a change that did not come
    // from a click. Rows 2 and 3 appear, and 102 becomes 104.
    list->Expand(rows[1].get());
    window->Unlock();
    ASSERT_TRUE(qt_wait_for([&] { return qt_shown_rows(list).size() == 104; }));
    ExpectClickInside(2, kCheckColor, 1);  // level 2
    ExpectClickInside(4, kIconColor, 2);   // level 1
    EXPECT_EQ(expander.left, 20);
    // Qt shows the rows the list shows, in the list's order.
    std::vector<int32> shown;
    window->Lock();
    // ItemAt counts shown rows while Qt's row numbers are full-list positions, so each item is
    // translated before the two are compared. The expected start is 0, 1, 2, 3, 4, 5, 10.
    for (int32 i = 0; i < list->CountItems(); ++i)
        shown.push_back(list->FullListIndexOf(list->ItemAt(i)));
    window->Unlock();
    EXPECT_EQ(qt_shown_rows(list), shown);
}

TEST_F(QtColumnList, ClicksStayInsideTheirCellsAfterScrollingAndAfterAColumnIsResized)
{
    qt_scroll_list_to(list, 0, 1234);
    ASSERT_TRUE(qt_wait_for_list_paint(list));
    window->Lock();
    const BPoint offset = list->ScrollOffset();
    // The point is in the list's own coordinates, so the scroll offset is added to reach a row 100
    // pixels below the top of the view.
    const int32 inView = list->IndexOf(BPoint(30, offset.y + 100));
    window->Unlock();
    EXPECT_EQ(offset.y, 1234);
    ASSERT_GT(inView, 0);
    ExpectClickInside(inView, kCheckColor, 1);
    // With the folders closed, neighbouring rows on screen lie five apart in rows, so + 5 is the
    // next folder down and + 10 the one after.
    ExpectClickInside(inView + 5, kIconColor, 2);

    qt_drag_column_width(list, 3, 250);
    ASSERT_TRUE(qt_wait_for_list_paint(list));
    ASSERT_FALSE(list->widthChanges.empty());
    EXPECT_EQ(list->widthChanges.back(), (std::pair<int32, float> { 3, 250 }));
    // The three narrow columns take 60 and the widened title 250, so the URL begins at 310.
    EXPECT_EQ(Cell(0, 4).left, 310);
    ExpectClickInside(inView + 5, kCheckColor, 1);
    // Past the minimum: the list keeps its minimum and the header follows it.
    qt_drag_column_width(list, 3, 5);
    // The drag asks for 5, but the title column was made with a minimum of 20.
    EXPECT_TRUE(qt_wait_for([&] { return qt_column_width(list, 3) == 20; }));

    qt_drag_column_width(list, 3, 250);
    // Scrolled sideways as well as down. The URL column begins at 310 in the list and is now drawn
    // from 160, so the click lands in its frame only if the horizontal offset is added back.
    qt_scroll_list_to(list, 150, 1234);
    ASSERT_TRUE(qt_wait_for_list_paint(list));
    const size_t before = list->points.size();
    ASSERT_TRUE(qt_click_column(list, inView + 10, 4));
    ASSERT_EQ(list->points.size(), before + 1);
    EXPECT_TRUE(Cell(inView + 10, 4).Contains(list->points.back()));
    EXPECT_EQ(list->FullListCurrentSelection(0), inView + 10);
}

TEST_F(QtColumnList, TheLastColumnReachesTheListsRightEdgeWhenThereIsRoom)
{
    // Window and container change under one lock, so the list is not laid out for one size while
    // the other is still the old one. The extra 40 leaves room around the container.
    auto resize = [&](float width) {
        window->Lock();
        window->ResizeTo(width + 40, 319);
        list->Container()->ResizeTo(width, 286);
        window->Unlock();
    };
    // Widened past its columns: the URL column, header and cells, ends at the edge.
    resize(760);
    // Waits for the new size first; the narrow viewport from SetUp cannot meet this.
    ASSERT_TRUE(qt_wait_for([&] { return qt_viewport_width(list) > 600; }));
    // 220 is the left edge of the URL column, 60 for the narrow columns and 160 for the title.
    // Adding the stretched width has to give the viewport's full width.
    ASSERT_TRUE(qt_wait_for([&] {
        return 220 + qt_column_width(list, 4) == qt_viewport_width(list);
    })) << qt_column_width(list, 4)
        << " in " << qt_viewport_width(list);
    // A frame's right edge is its last pixel, so one is added to compare it with a width.
    EXPECT_EQ(Cell(0, 4).right + 1, qt_viewport_width(list));
    const size_t before = list->points.size();
    ASSERT_TRUE(qt_click_column(list, 5, 4));
    ASSERT_EQ(list->points.size(), before + 1);
    EXPECT_TRUE(Cell(5, 4).Contains(list->points.back()));

    // Narrower again: the column's own 300 pixels, scrolled sideways.
    resize(326);
    ASSERT_TRUE(qt_wait_for([&] { return qt_column_width(list, 4) == 300; }))
        << qt_column_width(list, 4);
    // The URL's left edge at 220 plus its own 300, less one for the inclusive edge, gives 519: the
    // stretching has been undone in the list's frames too.
    EXPECT_EQ(Cell(0, 4).right, 519);
}

TEST_F(QtColumnList, KeysMoveTheSelectionAndNeverClickACell)
{
    ExpectClickInside(0, kCheckColor, 1);
    const size_t clicks = list->points.size();
    qt_press_list_key(list, 'R');  // opens folder 0
    EXPECT_TRUE(qt_wait_for([&] { return qt_shown_rows(list).size() == 102; }));
    qt_press_list_key(list, 'D');
    qt_press_list_key(list, 'D');
    // From row 0 the two steps down pass row 1 and reach row 4. Rows 2 and 3 are skipped because
    // the sub-folder that holds them is closed.
    EXPECT_EQ(list->FullListCurrentSelection(0), 4);
    qt_press_list_key(list, ' ');
    EXPECT_EQ(list->FullListCurrentSelection(0), 4);
    qt_press_list_key(list, 'E');
    // The last row shown is the last folder, number 99, at 99 * 5 = 495; its children are hidden.
    EXPECT_EQ(list->FullListCurrentSelection(0), 495);
    EXPECT_EQ(list->points.size(), clicks);  // no key turned into a click
}

namespace {

// The selection list's own columns in a window that the test resizes.
class QtBookmarkColumns : public ::testing::Test {
protected:
    static void SetUpTestSuite() { use_qt_window_system(); }

    // Sets up one row whose texts fit their columns and one whose title and URL are far too long,
    // so the tests can compare texts drawn whole with shortened ones. As above, the fixture owns
    // the rows and the list only points to them.
    void SetUp() override
    {
        window = new BWindow(BRect(100, 100, 739, 419), "Columns", B_TITLED_WINDOW, 0);
        list = new ColumnListView(BRect(0, 0, 599, 299), &container, nullptr, 0,
            B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, true, true,
            true, B_NO_BORDER, be_plain_font);
        AddBookmarkColumns(list);
        const std::pair<std::string, std::string> texts[] = {
            { "Forty characters of a bookmark's title!!", "https://example.org/" },
            { std::string(30, 'W') + " a title far too long for any column of this list "
                    + std::string(40, 'M'),
                "https://example.org/" + std::string(200, 'u') },
        };
        for (const auto& [title, url] : texts) {
            rows.push_back(std::make_unique<CLVEasyItem>(0, false, false, 20));
            rows.back()->SetColumnContent(kTitleColumn, title.c_str(), false);
            rows.back()->SetColumnContent(kUrlColumn, url.c_str(), false);
        }
        window->AddChild(container);
        container->MoveTo(20, 10);
        container->ResizeTo(599, 299);
        window->Show();
        ASSERT_TRUE(qt_wait_for_list_paint(list));
        ASSERT_TRUE(window->Lock());
        for (auto& row : rows)
            list->AddItem(row.get());
        window->Unlock();
        ASSERT_TRUE(qt_wait_for([&] { return qt_shown_rows(list).size() == rows.size(); }));
    }

    void TearDown() override
    {
        ASSERT_TRUE(window->Lock());
        window->Quit();
        qt_wait_for([] { return false; }, 50);
    }

    // A view's width is the distance between its edge pixels, so width - 1 makes a container of
    // exactly width pixels. SetUp's 599 likewise gives 600.
    void Resize(float width)
    {
        window->Lock();
        window->ResizeTo(width + 40, 319);
        list->Container()->ResizeTo(width - 1, 299);
        window->Unlock();
    }
    // The title and URL sections end at the viewport's right edge.
    bool ColumnsEndAtTheEdge()
    {
        // 60 is the space taken by what stands left of the title column.
        return 60 + qt_column_width(list, kTitleColumn) + qt_column_width(list, kUrlColumn)
            == qt_viewport_width(list);
    }
    // Reads the stored text from the item, never shortened, as the value to compare with what Qt
    // draws or shows as a tooltip.
    std::string Text(int32 row, int32 column)
    {
        return rows[static_cast<size_t>(row)]->GetColumnContentText(column);
    }

    BWindow* window = nullptr;
    CLVContainerView* container = nullptr;
    ColumnListView* list = nullptr;
    std::vector<std::unique_ptr<CLVEasyItem>> rows;
};

}  // namespace

TEST_F(QtBookmarkColumns, TheTitleTakesTheLargerShareAndLongTextsAreDrawnElided)
{
    // The columns get their final widths only once Qt has laid the list out, so the shares are
    // compared after this wait.
    ASSERT_TRUE(qt_wait_for([&] { return ColumnsEndAtTheEdge(); }))
        << qt_column_width(list, kTitleColumn) << " + " << qt_column_width(list, kUrlColumn)
        << " in " << qt_viewport_width(list);
    EXPECT_GT(qt_column_width(list, kTitleColumn), qt_column_width(list, kUrlColumn));

    EXPECT_EQ(qt_drawn_cell_text(list, 0, kTitleColumn), Text(0, kTitleColumn));
    EXPECT_EQ(qt_drawn_cell_text(list, 0, kUrlColumn), Text(0, kUrlColumn));
    const std::string ellipsis = "…";
    for (const int32 column : { kTitleColumn, kUrlColumn }) {
        const std::string drawn = qt_drawn_cell_text(list, 1, column);
        // Sizes are in bytes, and the ellipsis takes three in UTF-8. Stopping here on a shorter
        // text keeps the subtraction below from wrapping around.
        ASSERT_GT(drawn.size(), ellipsis.size()) << column;
        const std::string kept = drawn.substr(0, drawn.size() - ellipsis.size());
        EXPECT_EQ(drawn.substr(kept.size()), ellipsis) << drawn;
        // What is left without the ellipsis must be the beginning of the stored text, byte for
        // byte, so a cut within a character would not pass with a replacement in its place.
        EXPECT_EQ(Text(1, column).compare(0, kept.size(), kept), 0) << drawn;
        // More than ten bytes must remain, so a cell that shows hardly more than the ellipsis
        // fails.
        EXPECT_GT(kept.size(), 10u) << drawn;
    }
}

TEST_F(QtBookmarkColumns, ARowShowsItsWholeTitleAndUrlAsItsTooltip)
{
    // The tooltip belongs to the row, so the check column, which has no text set here, gives the
    // same two lines as the others.
    for (const int32 column : { kCheckColumn, kTitleColumn, kUrlColumn })
        EXPECT_EQ(
            qt_row_tooltip(list, 1, column), Text(1, kTitleColumn) + "\n" + Text(1, kUrlColumn))
            << column;
    // Row 0 is drawn whole and still has its tooltip: it does not depend on the text being
    // shortened.
    EXPECT_EQ(
        qt_row_tooltip(list, 0, kUrlColumn), Text(0, kTitleColumn) + "\n" + Text(0, kUrlColumn));
}

TEST_F(QtBookmarkColumns, ADraggedTitleColumnKeepsItsWidthWhenTheWindowIsResized)
{
    ASSERT_TRUE(qt_wait_for([&] { return ColumnsEndAtTheEdge(); }));
    qt_drag_column_width(list, kTitleColumn, 180);
    ASSERT_TRUE(qt_wait_for_list_paint(list));
    // Wider, narrower and wider again, so that both growing and shrinking get a chance to disturb
    // the dragged width.
    for (const float width : { 900.0f, 500.0f, 760.0f }) {
        Resize(width);
        // Accepts a viewport up to 39 pixels narrower than asked, for example 861 to 900 for 900.
        // The three ranges do not overlap, so the geometry of the previous step cannot end the
        // wait early.
        ASSERT_TRUE(qt_wait_for([&] {
            return qt_viewport_width(list) > 0 && qt_viewport_width(list) <= static_cast<int>(width)
                && qt_viewport_width(list) > static_cast<int>(width) - 40;
        })) << width;
        ASSERT_TRUE(qt_wait_for_list_paint(list));
        EXPECT_EQ(qt_column_width(list, kTitleColumn), 180) << width;
        window->Lock();
        // The line above asks Qt's header and this one the list itself; the two keep widths of
        // their own and must agree.
        EXPECT_EQ(list->ShownColumnWidth(kTitleColumn), 180) << width;
        window->Unlock();
    }
    // Wide again: the URL column, not the title, takes what is new.
    EXPECT_TRUE(qt_wait_for([&] { return ColumnsEndAtTheEdge(); }))
        << qt_column_width(list, kUrlColumn) << " in " << qt_viewport_width(list);
}
