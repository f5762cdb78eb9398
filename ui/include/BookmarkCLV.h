#pragma once
// The selection list: one row per imported record, row i showing record i of
// BookHandler->bookmarks. A click in a row's check cell flips the record and
// everything inside it; checking a bookmark also checks the folders above it.
// Space does the same for the selected row, so the list is worked by keys alone.

#include <functional>

#include <ColumnListView.h>

struct Bookmark;
class BookmarkItem;

class BookmarkCLV : public ColumnListView {
public:
    BookmarkCLV(BRect frame, CLVContainerView** containerView, const char* name,
        uint32 resizingMode, uint32 flags, list_view_type type, bool hierarchical,
        bool horizontalScroll, bool verticalScroll, bool scrollViewCorner, border_style border,
        const BFont* labelFont);

    void MouseDown(BPoint point) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    // Ticks (or unticks) every row, as clicks on the check box of each top
    // row would. Called with the window locked.
    void SetAllChecked(bool value);
    // Ticks (or unticks) every repeat row as a click on its check box would:
    // a ticked one with the folders above it. Called with the window locked.
    void SetRepeatsChecked(bool value);
    // No column asks its rows to follow a width change.
    void ColumnWidthChanged(int32 column, float width) override;
    // Counts the ticked records of the rows anew; every tick and untick
    // keeps the count from then on.
    void CountTicks();
    int32 CountTicked() const { return tickedCount; }
    // Called, holding the window's lock, when the first row is ticked or the
    // last one unticked, however that came about.
    void SetTicksChanged(std::function<void()> changed) { ticksChanged = std::move(changed); }
    // Called, holding the window's lock, after every change of the ticks.
    void SetTicksEdited(std::function<void()> edited) { ticksEdited = std::move(edited); }

private:
    // Sets row `index` and its record to `value` and redraws its check cell.
    void Mark(int32 index, bool value);
    void ToggleFrom(int32 index);

    std::function<void()> ticksChanged;
    std::function<void()> ticksEdited;
    int32 tickedCount = 0;
    int32 clickIndex = -1;
    Bookmark* clickBookmark = nullptr;
    BookmarkItem* clickItem = nullptr;
};
