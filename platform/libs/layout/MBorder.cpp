/*
 * Puts a frame, an optional label and some spacing around one child. Insets and label width are
 * estimated from the font until SetFrameInsets and SetLabelWidth supply values, which then take
 * precedence. LayoutLimits and LayoutIn both go through FrameInsets, so the room asked for matches
 * the room taken off.
 */
#include "MBorder.h"

#include <algorithm>
#include <cmath>

MBorder::MBorder(int32 kind, float spacing, const char* label, MView* child)
    : BView(BRect(0, 0, 0, 0), "MBorder", B_FOLLOW_NONE, B_WILL_DRAW)
    , fKind(kind)
    , fSpacing(spacing)
    , fLabel(label != nullptr ? label : "")
    , fChild(child)
{
    if (fChild != nullptr)
        AddChild(fChild->ElementView());
}

void MBorder::SetLabel(const char* label)
{
    fLabel = label != nullptr ? label : "";
    Changed();
}

void MBorder::SetFrameInsets(float left, float top, float right, float bottom)
{
    fHasRenderedInsets = true;
    // The rectangle only carries four distances here, not a position.
    fRenderedInsets = BRect(left, top, right, bottom);
}

BRect MBorder::FrameInsets() const
{
    if (fHasRenderedInsets)
        return fRenderedInsets;
    // A two-pixel frame line; a label stands in the top line and is as tall as its font.
    constexpr float line = 2;
    float top = line;
    // The labelled kind keeps the height of a text line even while its label is empty.
    if (fKind == M_LABELED_BORDER || !fLabel.empty()) {
        font_height height;
        GetFontHeight(&height);
        top = std::ceil(height.ascent + height.descent + height.leading) + line;
    }
    return BRect(line, top, line, line);
}

void MBorder::SetLabelWidth(float width)
{
    fRenderedLabelWidth = width;
}

float MBorder::LabelWidth() const
{
    if (fRenderedLabelWidth >= 0)
        return fRenderedLabelWidth;
    if (fLabel.empty())
        return 0;
    // The label with a little room at both ends of the frame line.
    return std::ceil(StringWidth(fLabel.c_str())) + 16;
}

minimax MBorder::LayoutLimits()
{
    const BRect insets = FrameInsets();
    // Without a child the border asks for just its insets and spacing.
    const minimax inner = fChild != nullptr ? fChild->LayoutLimits() : minimax(0, 0, 0, 0);
    const float weight = limits.weight;
    limits = inset_limits(inner, insets.left + fSpacing, insets.top + fSpacing,
        insets.right + fSpacing, insets.bottom + fSpacing);
    // The label can be wider than the child: a child minimum of 40 with insets of 2 and spacing of
    // 3 gives 50, which a label of 80 raises to 80. The maximum has to follow, or it could end up
    // below the minimum.
    limits.minWidth = std::max(limits.minWidth, LabelWidth());
    limits.maxWidth = std::max(limits.maxWidth, limits.minWidth);
    limits.weight = weight;
    return limits;
}

void MBorder::LayoutIn(BRect frame)
{
    Place(this, frame);
    if (fChild == nullptr)
        return;
    const BRect insets = FrameInsets();
    const float left = insets.left + fSpacing, top = insets.top + fSpacing;
    const float right = PixelWidth(frame) - insets.right - fSpacing;
    const float bottom = PixelHeight(frame) - insets.bottom - fSpacing;
    // In a frame too small for the insets the child gets an empty rectangle, its right edge one
    // less than its left, rather than a more deeply inverted one.
    fChild->LayoutIn(BRect(left, top, std::max(left, right) - 1, std::max(top, bottom) - 1));
}
