/*
 * Defines the fill patterns, the rectangle arithmetic and the interface colours that views and
 * windows share. Rectangles include their edges, so touching ones intersect, and an invalid
 * rectangle stands for an empty area. Colours come from sThemeColors when set there and from
 * built-in defaults otherwise, with sColorMutex guarding the overrides.
 */
#include "InterfaceDefs.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

const pattern B_SOLID_HIGH = { { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff } };
const pattern B_SOLID_LOW = { { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 } };
const pattern B_MIXED_COLORS = { { 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55 } };

int32 BRect::IntegerWidth() const
{
    // Rounds up, so a width of 10.2 gives 11.
    return static_cast<int32>(std::ceil(right - left));
}
int32 BRect::IntegerHeight() const
{
    return static_cast<int32>(std::ceil(bottom - top));
}

BRect& BRect::OffsetBy(float dx, float dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
}

BRect& BRect::OffsetTo(float x, float y)
{
    // Shifting by the distance from the current corner keeps the size: a span of 10 to 30 moved to
    // 50 shifts by 40 and ends at 70.
    return OffsetBy(x - left, y - top);
}

BRect& BRect::InsetBy(float dx, float dy)
{
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
}

BRect BRect::OffsetByCopy(float dx, float dy) const
{
    BRect r = *this;
    return r.OffsetBy(dx, dy);
}
BRect BRect::OffsetToCopy(float x, float y) const
{
    BRect r = *this;
    return r.OffsetTo(x, y);
}
BRect BRect::InsetByCopy(float dx, float dy) const
{
    BRect r = *this;
    return r.InsetBy(dx, dy);
}

bool BRect::Contains(BPoint p) const
{
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

bool BRect::Contains(const BRect& o) const
{
    return o.IsValid() && o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom;
}

bool BRect::Intersects(const BRect& o) const
{
    return IsValid() && o.IsValid() && o.left <= right && o.right >= left && o.top <= bottom
        && o.bottom >= top;
}

BRect BRect::operator&(const BRect& o) const
{
    // Without overlap the edges cross: spans 0 to 10 and 20 to 30 give left 20 and right 10.
    // Callers test IsValid() afterwards, as BView::Invalidate() does.
    return BRect(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
        std::min(bottom, o.bottom));
}

BRect BRect::operator|(const BRect& o) const
{
    // An invalid side adds nothing, so a union can be built up from an empty start.
    if (!IsValid())
        return o;
    if (!o.IsValid())
        return *this;
    return BRect(std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
        std::max(bottom, o.bottom));
}

namespace {
std::mutex sColorMutex;
std::unordered_map<int, rgb_color> sThemeColors;

rgb_color default_color(color_which which)
{
    switch (which) {
    case B_PANEL_BACKGROUND_COLOR:
    case B_CONTROL_BACKGROUND_COLOR:
        return make_color(216, 216, 216);
    case B_DOCUMENT_BACKGROUND_COLOR:
    case B_LIST_BACKGROUND_COLOR:
        return make_color(255, 255, 255);
    case B_CONTROL_HIGHLIGHT_COLOR:
    case B_NAVIGATION_BASE_COLOR:
    case B_LIST_SELECTED_BACKGROUND_COLOR:
        return make_color(48, 96, 176);
    case B_TOOL_TIP_BACKGROUND_COLOR:
        return make_color(255, 255, 220);
    case B_LIST_SELECTED_ITEM_TEXT_COLOR:
        return make_color(255, 255, 255);
    default:
        return make_color(0, 0, 0);
    }
}
}  // namespace

rgb_color ui_color(color_which which)
{
    std::lock_guard lock(sColorMutex);
    auto it = sThemeColors.find(which);
    // A lookup with find() adds no entry; operator[] would insert one that hides the default from
    // then on.
    return it != sThemeColors.end() ? it->second : default_color(which);
}

void set_ui_color(color_which which, rgb_color color)
{
    std::lock_guard lock(sColorMutex);
    sThemeColors[which] = color;
}
