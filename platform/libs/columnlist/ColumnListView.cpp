/*
 * Ties the columns, the outline rows and user input together in one view that is as large as its
 * whole content. Row questions go to fRows and horizontal ones to a ColumnGeometry, and the frames
 * of rows, cells and expanders are put together from both. A change to columns, rows, selection or
 * open state updates the extent where sizes may differ and then calls Changed(). Opened and closed
 * rows and the wish to scroll to the selection are kept until TakeOutlineChanges and
 * TakeScrollToSelection fetch them.
 */
#include "ColumnListView.h"

#include <algorithm>
#include <cmath>

#include <AppDefs.h>
#include <Message.h>
#include <Window.h>

#include "CLVContainerView.h"
#include "CLVEasyItem.h"

BRect CLVListItem::ItemColumnFrame(int32 column, const ColumnListView* list) const
{
    // A default BRect is invalid, which is how the frame methods report that there is nothing to
    // show.
    return list != nullptr ? list->ItemColumnFrame(column, this) : BRect();
}

ColumnListView::ColumnListView(BRect frame, CLVContainerView** containerView, const char* name,
    uint32 resizingMode, uint32 flags, list_view_type type, bool hierarchical,
    bool horizontalScroll, bool verticalScroll, bool scrollViewCorner, border_style border,
    const BFont* labelFont)
    : BView(frame, name, B_FOLLOW_NONE, flags)
    , fType(type)
    , fHierarchical(hierarchical)
    , fLabelFont(labelFont != nullptr ? *labelFont : *be_plain_font)
{
    UpdateLineHeight();
    // The container must hear of its size changes to tell the list what is in view.
    fContainer = new CLVContainerView(this, resizingMode, (flags & ~B_NAVIGABLE) | B_FRAME_EVENTS,
        horizontalScroll, verticalScroll, scrollViewCorner, border);
    if (containerView != nullptr)
        *containerView = fContainer;
    // BRect::Width() is right minus left, so a frame from 0 to 199 covers 200 pixels; the viewport
    // is kept in pixels.
    SetViewportSize(frame.Width() + 1, frame.Height() + 1);
}

ColumnListView::~ColumnListView()
{
    // The list owns its columns once AddColumn has returned true. Row items are not deleted here,
    // nor by MakeEmpty.
    for (CLVColumn* column : fColumns)
        delete column;
}

void ColumnListView::UpdateLineHeight()
{
    font_height height;
    GetFontHeight(&height);
    // Font heights of 9.3, 2.4 and 0.5 add up to 12.2, which rounds up to 13 and gives a line of
    // 17 pixels, unless the minimum is larger.
    fRows.SetLineHeight(std::max(
        kMinimumRowHeight, std::ceil(height.ascent + height.descent + height.leading) + 4));
}

bool ColumnListView::AddColumn(CLVColumn* column)
{
    // A column held twice would be deleted twice by the destructor. On false the caller still owns
    // the column.
    if (column == nullptr || std::find(fColumns.begin(), fColumns.end(), column) != fColumns.end())
        return false;
    fColumns.push_back(column);
    column->SetWidthListener(this);
    ++fColumnGeneration;
    UpdateExtent();
    Changed();
    return true;
}

CLVColumn* ColumnListView::ColumnAt(int32 index) const
{
    if (index < 0 || index >= CountColumns())
        return nullptr;
    return fColumns[static_cast<size_t>(index)];
}

void ColumnListView::SetColumnWidth(int32 column, float width)
{
    CLVColumn* target = ColumnAt(column);
    if (target == nullptr)
        return;
    if (!fUserSizedColumns) {
        // The shares become the columns' own widths, so that nothing the user
        // sees moves but the column dragged.
        const std::vector<float> shown = ShownColumnWidths();
        // Taken before the flag changes. The geometry has its own copy of the widths, so the
        // SetWidth calls in the loop cannot alter the shares still to be read.
        const ColumnGeometry geometry = Geometry();
        fUserSizedColumns = true;
        for (int32 i = 0; i < CountColumns(); ++i)
            if ((fColumns[static_cast<size_t>(i)]->Flags() & CLV_SHARES_FREE_WIDTH) != 0)
                fColumns[static_cast<size_t>(i)]->SetWidth(geometry.Width(i));
        if (ShownColumnWidths() != shown) {
            ++fColumnGeneration;
            Changed();
        }
    }
    // The column tells its listener, this list, so the extent, the redraw and the hook follow from
    // ColumnResized.
    target->SetWidth(width);
}

std::vector<float> ColumnListView::ShownColumnWidths() const
{
    std::vector<float> widths;
    for (int32 i = 0; i < CountColumns(); ++i)
        widths.push_back(ShownColumnWidth(i));
    return widths;
}

float ColumnListView::ShownColumnWidth(int32 column) const
{
    const Span span = Geometry().ColumnSpan(column);
    return span.right - span.left;
}

void ColumnListView::ColumnResized(CLVColumn* column)
{
    const auto found = std::find(fColumns.begin(), fColumns.end(), column);
    if (found == fColumns.end())
        return;
    // The extent and the redraw come before the hook, so an override of the behaviour there finds
    // the list already up to date. The width passed on is the column's own, without the stretch of
    // a last column.
    ++fColumnGeneration;
    UpdateExtent();
    Changed();
    ColumnWidthChanged(static_cast<int32>(found - fColumns.begin()), column->Width());
}

void ColumnListView::ColumnWidthChanged(int32, float) { }

bool ColumnListView::AddItem(CLVListItem* item)
{
    if (item == nullptr)
        return false;
    fRows.Append(item);
    // A new row leaves the column widths alone, so the sum of the columns need not be computed
    // again.
    UpdateRowExtent();
    Changed();
    return true;
}

bool ColumnListView::AddItems(std::span<CLVListItem* const> items)
{
    // Checked before the first append, so a null entry leaves the list untouched instead of half
    // filled. The extent and the redraw then follow once for the whole batch.
    if (std::find(items.begin(), items.end(), nullptr) != items.end())
        return false;
    for (CLVListItem* item : items)
        fRows.Append(item);
    UpdateRowExtent();
    Changed();
    return true;
}

void ColumnListView::MakeEmpty()
{
    fRows.Clear();
    // The pending changes are indices of rows that are gone; kept, they would point at whatever
    // rows are added next.
    fOutlineChanges.clear();
    UpdateExtent();
    Changed();
}

int32 ColumnListView::FullListCurrentSelection(int32 index) const
{
    // At most one row is selected, so a loop that counts index up from 0 ends after one step.
    return index == 0 ? fRows.Selection() : -1;
}

void ColumnListView::Select(int32 fullIndex)
{
    if (fullIndex == fRows.Selection())
        return;
    fRows.Select(fullIndex);
    Changed();
}

void ColumnListView::SetExpanded(CLVListItem* item, bool expanded)
{
    const int32 index = fRows.IndexOf(item);
    if (index < 0 || !item->IsSuperItem())
        return;
    // False when the row already has this state, so a repeated call records no change and causes
    // no redraw.
    if (fRows.SetExpanded(index, expanded)) {
        fOutlineChanges.push_back(index);
        UpdateExtent();
        Changed();
    }
}

void ColumnListView::Expand(CLVListItem* item)
{
    SetExpanded(item, true);
}

void ColumnListView::Collapse(CLVListItem* item)
{
    SetExpanded(item, false);
}

bool ColumnListView::IsExpanded(int32 fullIndex) const
{
    const CLVListItem* item = fRows.At(fullIndex);
    return item != nullptr && item->IsExpanded();
}

std::vector<int32> ColumnListView::TakeOutlineChanges()
{
    // The swap leaves the member empty, so a change is handed out once. A row opened and closed
    // between two calls is in the result twice; IsExpanded tells its present state.
    std::vector<int32> changes;
    changes.swap(fOutlineChanges);
    return changes;
}

BRect ColumnListView::ItemFrame(int32 fullIndex) const
{
    const float top = fRows.RowTop(fullIndex);
    if (top < 0)
        return BRect();
    const float width = std::max(DataWidth(), Bounds().Width() + 1);
    // BRect edges are inclusive: a row with top 40 and height 20 reaches from 40 to 59. It spans
    // the full view even when the columns are narrower.
    return BRect(0, top, width - 1, top + fRows.RowHeight(fullIndex) - 1);
}

BRect ColumnListView::ItemColumnFrame(int32 column, const CLVListItem* item) const
{
    const int32 index = fRows.IndexOf(item);
    const BRect row = ItemFrame(index);
    // A null or foreign item has index -1 and thus an invalid row frame, so this test also guards
    // the use of item below.
    if (!row.IsValid() || column < 0 || column >= CountColumns())
        return BRect();
    const Span span = Geometry().CellSpan(column, item->OutlineLevel());
    if (span.right <= span.left)
        return BRect();
    return BRect(span.left, row.top, span.right - 1, row.bottom);
}

BRect ColumnListView::ExpanderFrame(int32 fullIndex) const
{
    const CLVListItem* item = fRows.At(fullIndex);
    const BRect row = ItemFrame(fullIndex);
    const ColumnGeometry geometry = Geometry();
    if (item == nullptr || !item->IsSuperItem() || !row.IsValid() || geometry.ExpanderColumn() < 0)
        return BRect();
    // The span is shifted by the row's level, so the clickable area moves right with the expander
    // of a nested row.
    const Span span = geometry.ExpanderSpan(item->OutlineLevel());
    return BRect(span.left, row.top, span.right - 1, row.bottom);
}

int32 ColumnListView::IndexOf(BPoint point) const
{
    if (point.x < 0 || point.x >= std::max(DataWidth(), Bounds().Width() + 1))
        return -1;
    return fRows.RowAtY(point.y);
}

void ColumnListView::SetViewportSize(float width, float height)
{
    // Compared before and after, because a change of height alone moves no column and then needs
    // no new column generation. The extent is updated in either case.
    const std::vector<float> before = ShownColumnWidths();
    fViewportWidth = width;
    fViewportHeight = height;
    // Shares of the free width and a stretched last column are shown anew.
    if (ShownColumnWidths() != before) {
        ++fColumnGeneration;
        Changed();
    }
    UpdateExtent();
}

void ColumnListView::UpdateExtent()
{
    fDataWidth = Geometry().TotalWidth();
    UpdateRowExtent();
}

void ColumnListView::UpdateRowExtent()
{
    // The view spans every shown row (and at least what is in view), so that
    // list coordinates are the view's own and any row's cell can be invalidated.
    const float width = std::max(fViewportWidth, DataWidth());
    const float height = std::max(fViewportHeight, DataHeight());
    // ResizeTo and Frame() count one less than the pixels covered: 300 pixels are a width of 299.
    // Resizing is skipped when nothing differs.
    if (width - 1 != Frame().Width() || height - 1 != Frame().Height())
        ResizeTo(width - 1, height - 1);
}

bool ColumnListView::TakeScrollToSelection()
{
    // Reading clears the request, so one key press leads to one scroll and later updates leave the
    // user's scroll position alone.
    const bool requested = fScrollToSelection;
    fScrollToSelection = false;
    return requested;
}

void ColumnListView::MakeFocus(bool focus)
{
    BView::MakeFocus(focus);
    // IsFocus() is asked again because the call above need not have given the focus to this view.
    if (!focus || !IsFocus() || fRows.Selection() >= 0 || fRows.CountShown() == 0)
        return;
    // On a click MouseDown picks the row itself after taking the focus; selecting the first row
    // here would change the selection for a moment, or for good when the click hits no row.
    const BMessage* message = Window()->CurrentMessage();
    if (message != nullptr && message->what == B_MOUSE_DOWN)
        return;
    Select(fRows.ShownAt(0));
}

void ColumnListView::MouseDown(BPoint where)
{
    MakeFocus(true);
    const int32 index = IndexOf(where);
    if (index < 0)
        return;
    CLVListItem* item = fRows.At(index);
    // A click on the expander opens or closes the row without selecting it. Closing can still
    // clear a selection that lies beneath it.
    if (item->IsSuperItem() && ExpanderFrame(index).Contains(where)) {
        SetExpanded(item, !item->IsExpanded());
        return;
    }
    Select(index);
}

void ColumnListView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes < 1 || bytes == nullptr)
        return;
    NavigationKey key;
    switch (static_cast<uint8>(bytes[0])) {
    case B_UP_ARROW:
        key = NavigationKey::Up;
        break;
    case B_DOWN_ARROW:
        key = NavigationKey::Down;
        break;
    case B_LEFT_ARROW:
        key = NavigationKey::Left;
        break;
    case B_RIGHT_ARROW:
        key = NavigationKey::Right;
        break;
    case kListKeyHome:
        key = NavigationKey::Home;
        break;
    case kListKeyEnd:
        key = NavigationKey::End;
        break;
    case kListKeyPageUp:
        key = NavigationKey::PageUp;
        break;
    case kListKeyPageDown:
        key = NavigationKey::PageDown;
        break;
    default:
        return;
    }
    // Navigate changes fRows directly, so the state before it must be noted here to find out
    // afterwards what the key did.
    const int32 selectedBefore = fRows.Selection();
    const bool wasExpanded = IsExpanded(selectedBefore);
    const float page = fViewportHeight > 0 ? fViewportHeight : Bounds().Height() + 1;
    if (!fRows.Navigate(key, page))
        return;
    // Same selection but another open state means that Left or Right toggled the row. This path
    // bypasses SetExpanded, so the change is recorded here.
    if (selectedBefore >= 0 && fRows.Selection() == selectedBefore
        && IsExpanded(selectedBefore) != wasExpanded)
        fOutlineChanges.push_back(selectedBefore);
    fScrollToSelection = true;
    UpdateExtent();
    Changed();
}

void ColumnListView::InvalidateItem(int32 fullIndex)
{
    const BRect frame = ItemFrame(fullIndex);
    // A hidden row or an index out of range has an invalid frame and nothing to redraw.
    if (frame.IsValid())
        Invalidate(frame);
}

namespace {

const char kEllipsis[] = "\u2026";

// Where each UTF-8 character of the text starts, and its end.
std::vector<size_t> character_starts(const std::string& text)
{
    std::vector<size_t> starts;
    // Bytes whose top bits are 10 continue a character and are skipped: "é" is two bytes, so "aé"
    // gives 0, 1 and the end, 3.
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80)
            starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

}  // namespace

bool ColumnListView::ElidesText(int32 column) const
{
    const CLVColumn* found = ColumnAt(column);
    return found != nullptr && (found->Flags() & CLV_ELIDES_TEXT) != 0;
}

std::string ColumnListView::ShownCellText(int32 fullIndex, int32 column) const
{
    // The cast yields null for a missing row and for a row of another class; both give an empty
    // text.
    const auto* item = dynamic_cast<const CLVEasyItem*>(fRows.At(fullIndex));
    const CLVEasyItem::Cell* cell = item != nullptr ? item->CellAt(column) : nullptr;
    if (cell == nullptr || cell->kind != CLVEasyItem::Cell::Kind::Text)
        return {};
    const Span span = Geometry().CellSpan(column, item->OutlineLevel());
    const float room = span.right - span.left - kCellTextInset;
    const std::string text(cell->text);
    const bool elides = cell->truncate || ElidesText(column);
    if (!elides || StringWidth(text.c_str()) <= room)
        return text;
    // The longest run of whole characters that fits with the ellipsis after it.
    const std::vector<size_t> starts = character_starts(text);
    // Counts of characters: tooLong starts at the whole text, already known not to fit. With 10
    // characters and room for 4, middle goes 5, 2, 3, 4 and the search ends at 4. If not even one
    // fits, the ellipsis stands alone.
    size_t fits = 0, tooLong = starts.size() - 1;
    while (tooLong - fits > 1) {
        const size_t middle = (fits + tooLong) / 2;
        if (StringWidth((text.substr(0, starts[middle]) + kEllipsis).c_str()) <= room)
            fits = middle;
        else
            tooLong = middle;
    }
    return text.substr(0, starts[fits]) + kEllipsis;
}

std::string ColumnListView::RowToolTip(int32 fullIndex) const
{
    const auto* item = dynamic_cast<const CLVEasyItem*>(fRows.At(fullIndex));
    std::string tip;
    for (int32 column = 0; item != nullptr && column < CountColumns(); ++column) {
        const char* text = item->GetColumnContentText(column);
        // The text is listed whether or not it is cut short at the present width, one line for
        // each eliding column that has text.
        if (!ElidesText(column) || text == nullptr || text[0] == '\0')
            continue;
        if (!tip.empty())
            tip += '\n';
        tip += text;
    }
    return tip;
}

std::string ColumnListView::ToolTipAt(BPoint point) const
{
    // Beside the rows the index is -1, which gives an empty tip.
    return RowToolTip(IndexOf(point));
}
