#include "ColumnGeometry.h"

#include <algorithm>

#include "CLVColumn.h"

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
        span.left += fColumns[static_cast<size_t>(i)]->Width();
    span.right = span.left + fColumns[static_cast<size_t>(column)]->Width();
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
    span.left += indent;
    if (passesOn)
        span.right += indent;
    span.left = std::min(span.left, span.right);
    return span;
}

Span ColumnGeometry::ExpanderSpan(uint32 level) const
{
    const int32 expander = ExpanderColumn();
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
    for (const CLVColumn* column : fColumns)
        total += column->Width();
    return total;
}
