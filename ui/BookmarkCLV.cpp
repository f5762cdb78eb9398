#include "BookmarkCLV.h"

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <Window.h>

#include "BookmarkItem.h"
#include "Win_Bookmarks.h"

namespace {

Bookmark* RecordAt(int32 index)
{
    if (BookHandler == nullptr)
        return nullptr;
    return BookHandler->RecordAt(index);
}

}  // namespace

BookmarkCLV::BookmarkCLV(BRect frame, CLVContainerView** containerView, const char* name,
    uint32 resizingMode, uint32 flags, list_view_type type, bool hierarchical,
    bool horizontalScroll, bool verticalScroll, bool scrollViewCorner, border_style border,
    const BFont* labelFont)
    : ColumnListView(frame, containerView, name, resizingMode, flags, type, hierarchical,
        horizontalScroll, verticalScroll, scrollViewCorner, border, labelFont)
{
}

void BookmarkCLV::ColumnWidthChanged(int32, float) { }

void BookmarkCLV::MouseDown(BPoint point)
{
    ColumnListView::MouseDown(point);

    BWindow* window = Window();
    if (window == nullptr || !window->Lock())
        return;
    clickIndex = FullListCurrentSelection(0);
    clickItem = clickIndex >= 0 ? dynamic_cast<BookmarkItem*>(FullListItemAt(clickIndex)) : nullptr;
    // Only the check cell of the row selected by this click counts.
    if (clickItem != nullptr && clickItem->ItemColumnFrame(kCheckColumn, this).Contains(point))
        ToggleFrom(clickIndex);
    window->Unlock();
}

void BookmarkCLV::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes != 1 || bytes == nullptr || bytes[0] != B_SPACE) {
        ColumnListView::KeyDown(bytes, numBytes);
        return;
    }
    // Keys come on the window's thread with the window locked.
    clickIndex = FullListCurrentSelection(0);
    clickItem = clickIndex >= 0 ? dynamic_cast<BookmarkItem*>(FullListItemAt(clickIndex)) : nullptr;
    if (clickItem != nullptr)
        ToggleFrom(clickIndex);
}

void BookmarkCLV::SetAllChecked(bool value)
{
    // A top row's click carries its whole subtree along, so the top rows are
    // all it takes: one click where the row is the other way, two where only
    // rows inside it are.
    for (int32 i = 0; FullListItemAt(i) != nullptr; i++) {
        auto* row = dynamic_cast<BookmarkItem*>(FullListItemAt(i));
        const Bookmark* record = RecordAt(i);
        if (row == nullptr || record == nullptr || row->OutlineLevel() != 0)
            continue;
        bool whole = true;
        for (int32 j = i; whole; j++) {
            const Bookmark* inside = RecordAt(j);
            if (inside == nullptr || FullListItemAt(j) == nullptr || (j > i && inside->level == 0))
                break;
            whole = inside->IsSelected() == value;
        }
        if (whole)
            continue;
        clickIndex = i;
        clickItem = row;
        if (record->IsSelected() == value)
            ToggleFrom(i);
        ToggleFrom(i);
    }
}

void BookmarkCLV::SetRepeatsChecked(bool value)
{
    for (int32 i = 0; FullListItemAt(i) != nullptr; i++) {
        auto* row = dynamic_cast<BookmarkItem*>(FullListItemAt(i));
        const Bookmark* record = RecordAt(i);
        if (row == nullptr || record == nullptr || !row->IsRepeat()
            || record->IsSelected() == value)
            continue;
        clickIndex = i;
        clickItem = row;
        ToggleFrom(i);
    }
}

void BookmarkCLV::CountTicks()
{
    tickedCount = 0;
    for (int32 i = 0; FullListItemAt(i) != nullptr; i++) {
        const Bookmark* record = RecordAt(i);
        if (record != nullptr && record->IsSelected())
            tickedCount++;
    }
}

void BookmarkCLV::Mark(int32 index, bool value)
{
    Bookmark* record = RecordAt(index);
    auto* row = dynamic_cast<BookmarkItem*>(FullListItemAt(index));
    if (record == nullptr || row == nullptr)
        return;
    const bool anyBefore = tickedCount > 0;
    if (record->IsSelected() != value)
        tickedCount += value ? 1 : -1;
    record->SetSelected(value);
    if ((tickedCount > 0) != anyBefore && ticksChanged)
        ticksChanged();
    const BRect cell = row->ItemColumnFrame(kCheckColumn, this);
    row->SetChecked(value);
    Invalidate(cell);
}

void BookmarkCLV::ToggleFrom(int32 index)
{
    // A row whose record is gone shows an earlier import: the click only selects.
    clickBookmark = RecordAt(index);
    if (clickBookmark == nullptr)
        return;
    const uint32 level = clickItem->OutlineLevel();
    const bool checking = !clickBookmark->IsSelected();

    struct Edited {
        const std::function<void()>& told;
        ~Edited()
        {
            if (told)
                told();
        }
    } edited { ticksEdited };

    // The records are in pre-order, so the subtree is the run of deeper rows
    // after this one, hidden in collapsed folders or not.
    Mark(index, checking);
    for (int32 i = index + 1; FullListItemAt(i) != nullptr; i++) {
        const Bookmark* record = RecordAt(i);
        if (record == nullptr || record->level <= level)
            break;
        Mark(i, checking);
    }

    // Unchecking never touches the folders above; checking a folder leaves
    // them too. A checked bookmark needs its whole folder chain checked.
    if (!checking || clickBookmark->isDir || level == 0)
        return;
    uint32 target = level - 1;
    for (int32 j = index - 1; j >= 0; j--) {
        auto* row = dynamic_cast<BookmarkItem*>(FullListItemAt(j));
        if (row == nullptr || row->OutlineLevel() > target || !row->IsSuperItem())
            continue;
        if (!row->checked)
            Mark(j, true);
        if (target == 0)
            break;
        target--;
    }
}
