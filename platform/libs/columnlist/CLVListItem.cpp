/*
 * Holds a row's outline level, folder flag, open state and minimum height.
 */
#include "CLVListItem.h"

CLVListItem::CLVListItem(uint32 outlineLevel, bool superItem, bool expanded, float minHeight)
    : fOutlineLevel(outlineLevel), fSuperItem(superItem), fExpanded(expanded), fMinHeight(minHeight)
{
}
