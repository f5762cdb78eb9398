#include "CLVColumn.h"

#include <algorithm>

CLVColumn::CLVColumn(const char* label, float width, uint32 flags, float minWidth)
    : fLabel(label != nullptr ? label : "")
    , fWidth(std::max(width, minWidth))
    , fMinWidth(minWidth)
    , fFlags(flags)
{
    // An expander column keeps its width and shares its header with the next one.
    if ((fFlags & CLV_EXPANDER) != 0)
        fFlags |= CLV_NOT_RESIZABLE | CLV_MERGE_WITH_RIGHT;
}

bool CLVColumn::IsResizable() const
{
    return (fFlags & CLV_NOT_RESIZABLE) == 0;
}

void CLVColumn::SetWidth(float width)
{
    width = std::max(width, fMinWidth);
    if (width == fWidth)
        return;
    fWidth = width;
    if (fListener != nullptr)
        fListener->ColumnResized(this);
}
