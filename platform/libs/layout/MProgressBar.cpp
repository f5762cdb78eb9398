/*
 * A bar of fixed height and flexible width that holds a fraction from 0 to 1.
 */
#include "MProgressBar.h"

#include <algorithm>
#include <cmath>

MProgressBar::MProgressBar(BHandler* target, bool showsText)
    : BView(BRect(0, 0, 0, 0), "MProgressBar", B_FOLLOW_NONE, B_WILL_DRAW)
    , fTarget(target)
    , fShowsText(showsText)
{
}

void MProgressBar::SetValue(float fraction)
{
    // NaN compares false with both bounds and would pass through the clamp, so it becomes 0 first.
    if (std::isnan(fraction))
        fraction = 0;
    fValue.store(std::clamp(fraction, 0.0f, 1.0f));
    Changed();
}

minimax MProgressBar::LayoutLimits()
{
    font_height height;
    GetFontHeight(&height);
    const float barHeight = std::ceil(height.ascent + height.descent) + 6;
    return ControlLimits(60, barHeight, kUnlimitedLength, barHeight);
}
