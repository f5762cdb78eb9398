/*
 * Lays out its elements in a row or a column. LayoutLimits gathers and stores the limits from the
 * elements up; LayoutIn then shares the length along the axis, rounds the edges to pixels and
 * centres each element across. It works from the stored limits, so LayoutLimits must have run
 * since they last changed.
 */
#include "MGroup.h"

#include <algorithm>
#include <cmath>

MGroup::MGroup(LayoutAxis axis, const char* name, std::initializer_list<MView*> children)
    : BView(BRect(0, 0, 0, 0), name, B_FOLLOW_NONE, 0), fAxis(axis)
{
    // A null element ends the list, as in a null-terminated argument list.
    for (MView* child : children) {
        if (child == nullptr)
            break;
        fElements.push_back(child);
        AddChild(child->ElementView());
    }
}

MView* MGroup::ElementAt(int32 index) const
{
    if (index < 0 || index >= CountElements())
        return nullptr;
    return fElements[static_cast<size_t>(index)];
}

minimax MGroup::LayoutLimits()
{
    std::vector<ChildLimits> children;
    children.reserve(fElements.size());
    for (MView* element : fElements)
        children.push_back({ element->LayoutLimits(), element->IsSpace() });
    // stack_limits knows nothing of the group's own weight, which its parent uses to share out
    // room.
    const float weight = limits.weight;
    limits = stack_limits(fAxis, children);
    limits.weight = weight;
    return limits;
}

void MGroup::LayoutIn(BRect frame)
{
    Place(this, frame);
    const bool horizontal = fAxis == LayoutAxis::Horizontal;
    const float along = horizontal ? PixelWidth(frame) : PixelHeight(frame);
    const float across = horizontal ? PixelHeight(frame) : PixelWidth(frame);
    const LayoutAxis crossAxis = horizontal ? LayoutAxis::Vertical : LayoutAxis::Horizontal;

    std::vector<Extent> extents;
    extents.reserve(fElements.size());
    // The limits are read, not asked for again, which keeps a nested layout from recomputing whole
    // subtrees at each level.
    for (MView* element : fElements)
        extents.push_back({ min_along(element->limits, fAxis), max_along(element->limits, fAxis),
            element->limits.weight });
    const std::vector<float> lengths = share_length(along, extents);
    // Room left over when every child is at its maximum goes around them evenly.
    float used = 0;
    for (float length : lengths)
        used += length;
    // Two elements with a maximum of 100 in a length of 301 use 200, so lead is floor(50.5) = 50
    // and the edges fall at 50, 150 and 250. When the minimums do not fit, lead is 0 and the last
    // elements run over the end.
    const float lead = std::max(0.0f, std::floor((along - used) / 2));
    const std::vector<float> at = pixel_boundaries(lead, lengths);

    for (size_t i = 0; i < fElements.size(); ++i) {
        MView* element = fElements[i];
        const float size = std::clamp(
            across, min_along(element->limits, crossAxis), max_along(element->limits, crossAxis));
        const float offset = std::max(0.0f, std::floor((across - size) / 2));
        // One element's end is the next one's start, so neighbours neither overlap nor leave a
        // gap; the 1 taken off below is there because a BRect includes its last pixel.
        const float start = at[i], end = at[i + 1];
        BRect child = horizontal ? BRect(start, offset, end - 1, offset + size - 1)
                                 : BRect(offset, start, offset + size - 1, end - 1);
        element->LayoutIn(child);
    }
}
