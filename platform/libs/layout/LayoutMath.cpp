/*
 * Does the arithmetic of the layout without touching a view. Limits are combined upwards with
 * stack_limits, layer_limits and inset_limits; a given length is then divided with share_length
 * and turned into whole pixel edges with pixel_boundaries. Fractions are kept until that last
 * step, so rounding is done once.
 */
#include "LayoutMath.h"

#include <algorithm>
#include <cmath>

// A maximum below its minimum is raised to it, so the minimum wins and later clamps get a valid
// range.
minimax::minimax(float minW, float minH, float maxW, float maxH, float w)
    : minWidth(minW)
    , minHeight(minH)
    , maxWidth(std::max(minW, maxW))
    , maxHeight(std::max(minH, maxH))
    , weight(w)
{
}

float min_along(const minimax& limits, LayoutAxis axis)
{
    return axis == LayoutAxis::Horizontal ? limits.minWidth : limits.minHeight;
}

float max_along(const minimax& limits, LayoutAxis axis)
{
    return axis == LayoutAxis::Horizontal ? limits.maxWidth : limits.maxHeight;
}

// Sums that include an unlimited length stay at kUnlimitedLength instead of growing past it.
static float capped(float length)
{
    return std::min(length, kUnlimitedLength);
}

// Along the axis the children's limits add up; across it the largest minimum and the smallest
// maximum count. Two children of widths 50 to 80 and 30 to 40 in a row give 80 to 120.
minimax stack_limits(LayoutAxis axis, std::span<const ChildLimits> children)
{
    float alongMin = 0, alongMax = 0, acrossMin = 0, acrossMax = kUnlimitedLength;
    const LayoutAxis across
        = axis == LayoutAxis::Horizontal ? LayoutAxis::Vertical : LayoutAxis::Horizontal;
    for (const ChildLimits& child : children) {
        alongMin = capped(alongMin + min_along(child.limits, axis));
        alongMax = capped(alongMax + max_along(child.limits, axis));
        // A space still counts with its minimum across the axis, but its maximum must not narrow
        // the whole stack.
        acrossMin = std::max(acrossMin, min_along(child.limits, across));
        if (!child.isSpace)
            acrossMax = std::min(acrossMax, max_along(child.limits, across));
    }
    // Children can disagree: a minimum of 50 beside a maximum of 30 gives 50 for both.
    acrossMax = std::max(acrossMax, acrossMin);
    if (axis == LayoutAxis::Horizontal)
        return minimax(alongMin, acrossMin, alongMax, acrossMax);
    return minimax(acrossMin, alongMin, acrossMax, alongMax);
}

minimax layer_limits(std::span<const minimax> layers)
{
    if (layers.empty())
        return minimax();
    // Starting from zero lets the layers alone decide the maximum.
    minimax result(0, 0, 0, 0);
    for (const minimax& layer : layers) {
        result.minWidth = std::max(result.minWidth, layer.minWidth);
        result.minHeight = std::max(result.minHeight, layer.minHeight);
        result.maxWidth = std::max(result.maxWidth, layer.maxWidth);
        result.maxHeight = std::max(result.maxHeight, layer.maxHeight);
    }
    return result;
}

minimax inset_limits(const minimax& inner, float left, float top, float right, float bottom)
{
    const float dx = left + right, dy = top + bottom;
    minimax result(inner.minWidth + dx, inner.minHeight + dy, capped(inner.maxWidth + dx),
        capped(inner.maxHeight + dy), inner.weight);
    return result;
}

// Gives each child its minimum, then shares what is left by weight up to the maximums. For 100
// with two children of minimum 10 and weight 1, the first limited to 20 and the second to 1000, 80
// is spare and a share is 40; the first stops at 20, and the second gets the remaining 70 and ends
// at 80. If the minimums exceed the available length, they are returned unchanged.
std::vector<float> share_length(float available, std::span<const Extent> children)
{
    std::vector<float> lengths(children.size());
    std::vector<bool> growing(children.size());
    float spare = available;
    for (size_t i = 0; i < children.size(); ++i) {
        lengths[i] = children[i].min;
        spare -= children[i].min;
        growing[i] = children[i].max > children[i].min && children[i].weight > 0;
    }
    // Each round either hands out all that is left or retires at least one child
    // at its maximum, so there are at most as many rounds as children.
    while (spare > 0.0005f) {
        float weights = 0;
        for (size_t i = 0; i < children.size(); ++i)
            if (growing[i])
                weights += children[i].weight;
        // Nobody can grow any more; the rest stays unused and the lengths add up to less than was
        // available.
        if (weights <= 0)
            break;
        bool someoneFull = false;
        for (size_t i = 0; i < children.size(); ++i) {
            if (!growing[i])
                continue;
            const float share = spare * children[i].weight / weights;
            if (lengths[i] + share >= children[i].max) {
                someoneFull = true;
                break;
            }
        }
        if (!someoneFull) {
            for (size_t i = 0; i < children.size(); ++i)
                if (growing[i])
                    lengths[i] += spare * children[i].weight / weights;
            break;
        }
        // Retire every child that the proportional share would overfill, then share again.
        const float before = spare;
        // Shares are taken from the amount at the start of the round, because spare shrinks inside
        // this loop and later children would otherwise be measured differently.
        for (size_t i = 0; i < children.size(); ++i) {
            if (!growing[i])
                continue;
            const float share = before * children[i].weight / weights;
            if (lengths[i] + share >= children[i].max) {
                spare -= children[i].max - lengths[i];
                lengths[i] = children[i].max;
                growing[i] = false;
            }
        }
    }
    return lengths;
}

// Returns one position more than there are lengths; child i lies between positions i and i + 1.
// The running sum is rounded, not each length: three lengths of 33.4 from 0 give 0, 33, 67 and
// 100, so the error never builds up.
std::vector<float> pixel_boundaries(float origin, std::span<const float> lengths)
{
    std::vector<float> positions;
    positions.reserve(lengths.size() + 1);
    double exact = origin;
    positions.push_back(std::round(origin));
    for (float length : lengths) {
        exact += length;
        positions.push_back(std::round(static_cast<float>(exact)));
    }
    return positions;
}
