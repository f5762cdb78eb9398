/*
 * Checks the arithmetic of laying out children along an axis, without views. share_length divides
 * a length among children within their limits, stack_limits combines the limits of a row into one,
 * and pixel_boundaries turns fractional lengths into whole-pixel edges.
 */
#include <LayoutMath.h>

#include <gtest/gtest.h>

TEST(ShareLength, SpareGoesByWeightAndRetiresChildrenAtTheirMaximum)
{
    struct Case {
        const char* what;
        float available;
        std::vector<Extent> children;
        std::vector<float> expected;
    };
    // Each child is minimum, maximum, weight. In the first case the minimums take 20 of 220 and
    // the spare 200 splits 18 : 2 into 180 and 20, giving 190 and 30. In the third, equal shares
    // per weight would be 25, 25 and 50; the first child stops at 10, and the other 90 splits 1 :
    // 2.
    const Case cases[] = {
        { "weights 18 : 2", 220, { { 10, 1e6f, 18 }, { 10, 1e6f, 2 } }, { 190, 30 } },
        { "fixed gap keeps its size", 100, { { 20, 20, 1 }, { 0, 1e6f, 1 } }, { 20, 80 } },
        { "capped child leaves the rest to the others", 100,
            { { 0, 10, 1 }, { 0, 1e6f, 1 }, { 0, 1e6f, 2 } }, { 10, 30, 60 } },
        { "everything full: lengths stop at maxima", 100, { { 0, 10, 1 }, { 0, 20, 1 } },
            { 10, 20 } },
        { "too little room: each keeps its minimum", 10, { { 8, 100, 1 }, { 8, 100, 1 } },
            { 8, 8 } },
    };
    for (const Case& c : cases) {
        const std::vector<float> lengths = share_length(c.available, c.children);
        ASSERT_EQ(lengths.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < lengths.size(); ++i)
            EXPECT_NEAR(lengths[i], c.expected[i], 0.01) << c.what << ", child " << i;
    }
}

TEST(StackLimits, AddAlongTheAxisAndIgnoreSpacesAcrossIt)
{
    // A row of two buttons between fillers is as tall as the buttons, however
    // tall the fillers could grow, and as wide as it likes.
    const std::vector<ChildLimits> row = {
        { minimax(), true },
        { minimax(24, 24, 24, 24), false },
        { minimax(10, 20, 10, 20), true },
        { minimax(24, 22, 24, 22), false },
        { minimax(), true },
    };
    const minimax limits = stack_limits(LayoutAxis::Horizontal, row);
    // Spaces do count along the axis: 24 + 10 + 24 = 58.
    EXPECT_FLOAT_EQ(limits.minWidth, 58);
    EXPECT_FLOAT_EQ(limits.minHeight, 24);
    EXPECT_FLOAT_EQ(limits.maxHeight, 24);
    EXPECT_FLOAT_EQ(limits.maxWidth, kUnlimitedLength);
}

TEST(PixelBoundaries, RoundEachBoundarySoLengthsAddUpExactly)
{
    const std::vector<float> lengths = { 10.4f, 10.4f, 10.4f };
    const std::vector<float> at = pixel_boundaries(0, lengths);
    // The running sums 10.4, 20.8 and 31.2 are rounded, not the lengths, so the pieces are 10, 11
    // and 10. Rounding each length alone would end at 30.
    EXPECT_EQ(at, (std::vector<float> { 0, 10, 21, 31 }));
}
