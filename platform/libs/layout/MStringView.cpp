/*
 * A text whose size limits come from its creator; a rendered size can raise the minimum within
 * them.
 */
#include "MStringView.h"

#include <algorithm>

MStringView::MStringView(const char* text, alignment align, const minimax& size)
    : BStringView(BRect(0, 0, 0, 0), "MStringView", text), fGiven(size)
{
    SetAlignment(align);
    limits = size;
}

minimax MStringView::LayoutLimits()
{
    const float weight = limits.weight;
    limits = fGiven;
    limits.weight = weight;
    if (HasRenderedMinimum()) {
        // The given maximum wins: with limits of 50 to 200, a rendered width of 250 gives a
        // minimum of 200.
        limits.minWidth = std::min(std::max(limits.minWidth, RenderedWidth()), fGiven.maxWidth);
        limits.minHeight = std::min(std::max(limits.minHeight, RenderedHeight()), fGiven.maxHeight);
    }
    return limits;
}
