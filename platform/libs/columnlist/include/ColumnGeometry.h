#pragma once
// Where the columns of a list and the cells of a row lie horizontally. Columns
// stand side by side in the order added. A row's outline indent (20 pixels per
// level) moves the column after the expander right, and with it each further
// column whose left neighbour passes the indent on; the last column so moved
// keeps its right edge and gets narrower. The last column reaches at least to
// the fill width (the width of the part in view), so that it ends at the
// list's right edge. While columns share the free width, those that do
// (CLV_SHARES_FREE_WIDTH) split what the fill width leaves beside the others,
// in proportion to their own widths, each at least its minimum.

#include <vector>

#include <SupportDefs.h>

class CLVColumn;

inline constexpr float kOutlineIndent = 20;

// Horizontal extent [left, right) in list coordinates.
struct Span {
    float left = 0;
    float right = 0;
    bool Contains(float x) const { return x >= left && x < right; }
};

class ColumnGeometry {
public:
    explicit ColumnGeometry(
        const std::vector<CLVColumn*>& columns, float fillWidth = 0, bool shareFreeWidth = false);

    int32 ExpanderColumn() const;
    Span ColumnSpan(int32 column) const;
    bool IsIndented(int32 column) const;
    // The cell of `column` in a row at `level`; empty when the indent eats it up.
    Span CellSpan(int32 column, uint32 level) const;
    // Where a super-item at `level` draws its expander: just before its content.
    Span ExpanderSpan(uint32 level) const;
    // The column under x, or -1.
    int32 ColumnAt(float x) const;
    // The columns' widths added up (shared ones as shared), the last one unstretched.
    float TotalWidth() const;
    // A column's width before the last one stretches: its own, or its share.
    float Width(int32 column) const;

private:
    const std::vector<CLVColumn*>& fColumns;
    float fFillWidth;
    std::vector<float> fWidths;
};
