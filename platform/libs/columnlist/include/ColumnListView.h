#pragma once
// A list of rows in columns, with a header and outline levels: rows under a
// folder row (a super-item) show only while it is expanded. The list makes its
// own scroll container (header and scroll bars) and hands it back for the
// window to place. Call it with the window locked.
//
// Coordinates: the list's own, the first row's top at 0 and the first column's
// left at 0, whatever is scrolled into view. No compare function exists: rows
// stay in the order they were added.

#include <span>
#include <string>
#include <vector>

#include <Font.h>
#include <View.h>

#include "CLVColumn.h"
#include "CLVListItem.h"
#include "ColumnGeometry.h"
#include "OutlineList.h"

class CLVContainerView;

enum list_view_type {
    B_SINGLE_SELECTION_LIST,
    B_MULTIPLE_SELECTION_LIST,
};

// Navigation keys KeyDown understands beside the arrows (their byte values).
enum : uint8 {
    kListKeyHome = 0x01,
    kListKeyEnd = 0x04,
    kListKeyPageUp = 0x0b,
    kListKeyPageDown = 0x0c,
};

inline constexpr float kMinimumRowHeight = 20;
// How far into its cell a text is drawn.
inline constexpr float kCellTextInset = 2;

class ColumnListView : public BView, private ColumnWidthListener {
public:
    ColumnListView(BRect frame, CLVContainerView** containerView, const char* name = nullptr,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
        uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE,
        list_view_type type = B_SINGLE_SELECTION_LIST, bool hierarchical = false,
        bool horizontalScroll = true, bool verticalScroll = true, bool scrollViewCorner = true,
        border_style border = B_NO_BORDER, const BFont* labelFont = be_plain_font);
    // Deletes its columns; rows belong to whoever made them.
    ~ColumnListView() override;

    // Columns take indices in the order added; the list owns them.
    bool AddColumn(CLVColumn* column);
    int32 CountColumns() const { return static_cast<int32>(fColumns.size()); }
    CLVColumn* ColumnAt(int32 index) const;
    // Width as the user drags it (clamped to the column's minimum); the hook is
    // told. The first drag ends the sharing of the free width: every column
    // keeps the width it is shown at, and a later change of the part in view
    // only stretches the last column, so what the user set stays.
    void SetColumnWidth(int32 column, float width);
    // The width the column is shown at: its own or its share of the free width,
    // and the last column stretches to the right edge of the part in view.
    float ShownColumnWidth(int32 column) const;
    bool SharesFreeWidth() const { return !fUserSizedColumns; }
    // A hook called after a column's width changed.
    virtual void ColumnWidthChanged(int32 column, float width);

    // Appends a row under the closest preceding row of a lower level.
    bool AddItem(CLVListItem* item);
    // Appends the rows in their order, the view updated once for them all.
    bool AddItems(std::span<CLVListItem* const> items);
    // Removes every row; none is destroyed.
    void MakeEmpty();
    int32 FullListCountItems() const { return fRows.CountAll(); }
    CLVListItem* FullListItemAt(int32 index) const { return fRows.At(index); }
    int32 FullListIndexOf(const CLVListItem* item) const { return fRows.IndexOf(item); }
    // Full-list index of the selected row (only index 0 exists here), or -1.
    int32 FullListCurrentSelection(int32 index = 0) const;
    // The shown rows.
    int32 CountItems() const { return fRows.CountShown(); }
    CLVListItem* ItemAt(int32 shownIndex) const { return fRows.At(fRows.ShownAt(shownIndex)); }

    void Select(int32 fullIndex);
    void DeselectAll() { Select(-1); }
    void Expand(CLVListItem* item);
    void Collapse(CLVListItem* item);
    bool IsExpanded(int32 fullIndex) const;

    // The text a cell shows in its width: all of it when it fits, otherwise,
    // where the column elides (or the cell asked to be truncated), as much as
    // fits of whole characters followed by "…"; in other columns it is clipped.
    // Measured in the list's font, less the inset the text is drawn at.
    std::string ShownCellText(int32 fullIndex, int32 column) const;
    // What a row tells as its tooltip: the whole texts of its cells in eliding
    // columns, one a line, empty ones left out; "" for none.
    std::string RowToolTip(int32 fullIndex) const;
    // The tooltip of the shown row under a point in list coordinates.
    std::string ToolTipAt(BPoint point) const;

    // Redraws one row, or one cell of it.
    void InvalidateItem(int32 fullIndex);

    // Geometry, in list coordinates.
    BRect ItemColumnFrame(int32 column, const CLVListItem* item) const;
    BRect ItemFrame(int32 fullIndex) const;
    // Where the row's expander is drawn; invalid for a row without one.
    BRect ExpanderFrame(int32 fullIndex) const;
    // The shown row under the point, or -1.
    int32 IndexOf(BPoint point) const;
    float RowHeight(int32 fullIndex) const { return fRows.RowHeight(fullIndex); }
    // The height of a row of text in the list's font (rows may ask for more).
    float LineHeight() const { return fRows.LineHeight(); }
    float DataHeight() const { return fRows.ShownHeight(); }
    float DataWidth() const { return fDataWidth; }

    // What part of the list is in view: the scroll container's renderer reports
    // the offset and the size of the area that shows rows. The view itself is
    // as large as its rows (at least as large as that area): its frame is the
    // scrolled content, and its container shows the part in view.
    void SetScrollOffset(BPoint offset) { fScrollOffset = offset; }
    BPoint ScrollOffset() const { return fScrollOffset; }
    void SetViewportSize(float width, float height);
    // Makes the renderer bring the selected row into view; true once per request.
    bool TakeScrollToSelection();

    // A list that takes the focus without a selection selects its first shown
    // row, so that the keys have a row to work on; a click picks its own.
    void MakeFocus(bool focus = true) override;
    // A click selects the row under it; on a folder's expander it opens or closes it.
    void MouseDown(BPoint where) override;
    // Arrows, Home, End, Page Up/Down move the selection; Left and Right close
    // and open folders. No key ever acts on a cell's content.
    void KeyDown(const char* bytes, int32 numBytes) override;

    const char* PeerKind() const override { return "ColumnListView"; }
    CLVContainerView* Container() const { return fContainer; }
    const BFont* LabelFont() const { return &fLabelFont; }
    bool IsHierarchical() const { return fHierarchical; }
    list_view_type ListType() const { return fType; }

    // For renderers: the row bookkeeping, and rows whose open state changed
    // since the last call (taken away by the call).
    const OutlineList& Rows() const { return fRows; }
    std::vector<int32> TakeOutlineChanges();
    uint64_t ColumnGeneration() const { return fColumnGeneration; }

private:
    ColumnGeometry Geometry() const
    {
        return ColumnGeometry(fColumns, fViewportWidth, !fUserSizedColumns);
    }
    std::vector<float> ShownColumnWidths() const;
    bool ElidesText(int32 column) const;
    void ColumnResized(CLVColumn* column) override;
    void SetExpanded(CLVListItem* item, bool expanded);
    void UpdateLineHeight();
    // After columns or the part in view changed; after rows changed only.
    void UpdateExtent();
    void UpdateRowExtent();

    CLVContainerView* fContainer;
    std::vector<CLVColumn*> fColumns;
    OutlineList fRows;
    std::vector<int32> fOutlineChanges;
    list_view_type fType;
    bool fHierarchical;
    BFont fLabelFont;
    BPoint fScrollOffset;
    float fViewportWidth = 0;
    float fViewportHeight = 0;
    bool fScrollToSelection = false;
    uint64_t fColumnGeneration = 0;
    bool fUserSizedColumns = false;
    // The columns' widths added up, kept as they change: rows are added by the
    // hundred thousand, and each asks.
    float fDataWidth = 0;
};
