/*
 * Works out where columns and cells lie horizontally. The constructor copies the column widths
 * and, when asked, replaces those of the sharing columns by their shares; spans, hit tests and the
 * total are then computed from these copies. Flags are still read through the reference to the
 * caller's vector, which must outlive the object.
 */
#include "ColumnGeometry.h"

#include <algorithm>
#include <cmath>

#include "CLVColumn.h"

ColumnGeometry::ColumnGeometry(
    const std::vector<CLVColumn*>& columns, float fillWidth, bool shareFreeWidth)
    : fColumns(columns), fFillWidth(fillWidth)
{
    fWidths.reserve(columns.size());
    float fixed = 0, weights = 0;
    for (const CLVColumn* column : columns) {
        fWidths.push_back(column->Width());
        if ((column->Flags() & CLV_SHARES_FREE_WIDTH) != 0)
            weights += column->Width();
        else
            fixed += column->Width();
    }
    // Weights above 0 mean that some column shares, so the division below is valid and last gets
    // set.
    if (!shareFreeWidth || fillWidth <= 0 || weights <= 0)
        return;
    // Whole pixels, the last sharing column taking what rounding leaves, so
    // that the shares end exactly at the fill width.
    const float free = fillWidth - fixed;
    // With a fill width of 300, 100 of it fixed and sharing widths 50 and 100, the shares round
    // down to 66 and 133, and the last becomes 134.
    float given = 0;
    size_t last = columns.size();
    for (size_t i = 0; i < columns.size(); ++i) {
        if ((columns[i]->Flags() & CLV_SHARES_FREE_WIDTH) == 0)
            continue;
        fWidths[i] = std::floor(free * columns[i]->Width() / weights);
        given += fWidths[i];
        last = i;
    }
    fWidths[last] += free - given;
    // Minimums are applied after the sharing, so in a narrow view the widths can add up to more
    // than the fill width.
    for (size_t i = 0; i < columns.size(); ++i)
        fWidths[i] = std::max(fWidths[i], columns[i]->MinWidth());
}

float ColumnGeometry::Width(int32 column) const
{
    if (column < 0 || column >= static_cast<int32>(fWidths.size()))
        return 0;
    return fWidths[static_cast<size_t>(column)];
}

int32 ColumnGeometry::ExpanderColumn() const
{
    for (size_t i = 0; i < fColumns.size(); ++i)
        if ((fColumns[i]->Flags() & CLV_EXPANDER) != 0)
            return static_cast<int32>(i);
    return -1;
}

Span ColumnGeometry::ColumnSpan(int32 column) const
{
    Span span;
    if (column < 0 || column >= static_cast<int32>(fColumns.size()))
        return span;
    for (int32 i = 0; i < column; ++i)
        span.left += Width(i);
    span.right = span.left + Width(column);
    if (column + 1 == static_cast<int32>(fColumns.size()))
        span.right = std::max(span.right, fFillWidth);
    return span;
}

bool ColumnGeometry::IsIndented(int32 column) const
{
    const int32 expander = ExpanderColumn();
    if (expander < 0 || column <= expander || column >= static_cast<int32>(fColumns.size()))
        return false;
    if (column == expander + 1)
        return true;
    const CLVColumn* left = fColumns[static_cast<size_t>(column - 1)];
    // The recursion ends beside the expander, so one column that does not pass the indent on stops
    // it for those further right.
    return (left->Flags() & CLV_PUSH_PASS) != 0 && IsIndented(column - 1);
}

Span ColumnGeometry::CellSpan(int32 column, uint32 level) const
{
    Span span = ColumnSpan(column);
    if (!IsIndented(column))
        return span;
    const float indent = kOutlineIndent * static_cast<float>(level);
    const bool passesOn = (fColumns[static_cast<size_t>(column)]->Flags() & CLV_PUSH_PASS) != 0
        && column + 1 < static_cast<int32>(fColumns.size());
    // At level 2 the indent is 40: a cell [20, 220) that passes it on becomes [60, 260), and its
    // neighbour [220, 320) that does not becomes [260, 320).
    span.left += indent;
    if (passesOn)
        span.right += indent;
    span.left = std::min(span.left, span.right);
    return span;
}

Span ColumnGeometry::ExpanderSpan(uint32 level) const
{
    const int32 expander = ExpanderColumn();
    // Without an expander the column is -1 and the span stays empty, merely shifted.
    Span span = ColumnSpan(expander);
    const float indent = kOutlineIndent * static_cast<float>(level);
    span.left += indent;
    span.right += indent;
    return span;
}

int32 ColumnGeometry::ColumnAt(float x) const
{
    for (int32 i = 0; i < static_cast<int32>(fColumns.size()); ++i)
        if (ColumnSpan(i).Contains(x))
            return i;
    return -1;
}

float ColumnGeometry::TotalWidth() const
{
    float total = 0;
    for (float width : fWidths)
        total += width;
    return total;
}
