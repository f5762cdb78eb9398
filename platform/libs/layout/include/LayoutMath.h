#pragma once
// The size arithmetic of the layout library, free of any view: how limits add up
// along and across a group, and how a group shares its length among its children.

#include <span>
#include <vector>

// Lengths at or above this count as "no limit"; sums are capped here so that a
// row of fillers never overflows into infinities.
inline constexpr float kUnlimitedLength = 1.0e6f;

// A size range in pixels and a stretch weight.
struct minimax {
    minimax(float minWidth = 0, float minHeight = 0, float maxWidth = kUnlimitedLength,
        float maxHeight = kUnlimitedLength, float weight = 1.0f);

    float minWidth;
    float minHeight;
    float maxWidth;
    float maxHeight;
    float weight;
};

enum class LayoutAxis { Horizontal, Vertical };

// One child's limits as its group sees them. A space (gap or filler) counts only
// along the group's axis: across it, it neither widens nor caps the group.
struct ChildLimits {
    minimax limits;
    bool isSpace = false;
};

float min_along(const minimax& limits, LayoutAxis axis);
float max_along(const minimax& limits, LayoutAxis axis);

// Limits of children placed one after another along `axis`: lengths add up along
// it; across it the group is as wide as its widest child needs and may grow as
// long as every (non-space) child can follow.
minimax stack_limits(LayoutAxis axis, std::span<const ChildLimits> children);

// Limits of children laid over each other, one shown at a time: the group must
// hold any of them.
minimax layer_limits(std::span<const minimax> layers);

// Adds `insets` on each side: width grows by left + right, height by top + bottom.
minimax inset_limits(const minimax& inner, float left, float top, float right, float bottom);

struct Extent {
    float min;
    float max;
    float weight;
};

// Gives each child its minimum, then shares what is left in proportion to the
// weights, never past a child's maximum; a child that reaches its maximum leaves
// the sharing and the rest is shared again. Returns one length per child. When
// `available` is below the sum of minimums, each child keeps its minimum.
std::vector<float> share_length(float available, std::span<const Extent> children);

// Where each child starts when lengths are laid end to end from `origin`, with
// every boundary on a whole pixel so that no gap or overlap appears; the entry
// after the last is the end. Returns children + 1 positions.
std::vector<float> pixel_boundaries(float origin, std::span<const float> lengths);
