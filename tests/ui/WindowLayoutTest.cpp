// The wizard window's layout on the headless window system: its fixed gaps
// at every window size and the list page's share of spare height.
#include <CLVContainerView.h>
#include <HeadlessWindowSystem.h>
#include <LayeredGroup.h>
#include <MBViewWrapper.h>
#include <MBorder.h>
#include <MGroup.h>
#include <VGroup.h>
#include <Win_Bookmarks.h>
#include <WizardViews.h>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

float Height(const BView& view)
{
    return view.Frame().Height() + 1;
}
float Width(const BView& view)
{
    return view.Frame().Width() + 1;
}

// The real window, locked for the whole test; without an application, as no
// button is pressed.
class WindowLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_headless_window_system();
        window = new Win_Bookmarks;
        views = &wizard_views(window);
        ASSERT_TRUE(window->Lock());
    }
    void TearDown() override { window->Quit(); }  // deletes the views

    // Resizes the window as the user would; the content is laid out again.
    void LayOut(float width, float height)
    {
        window->ResizeTo(width - 1, height - 1);
        ASSERT_EQ(window->Bounds(), BRect(0, 0, width - 1, height - 1))
            << "a size the window does not take";
    }

    // The sizes the window takes: its smallest, the one it opens at, and larger.
    std::vector<std::pair<float, float>> Sizes() const
    {
        float minWidth, maxWidth, minHeight, maxHeight;
        window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
        const BRect opening = window->Bounds();
        return { { minWidth + 1, minHeight + 1 }, { opening.Width() + 1, opening.Height() + 1 },
            { 500, 700 }, { 800, 420 } };
    }

    // The gap at `index` in a group; fails the test if what stands there is no gap.
    static BView* GapAt(const MView* group, int32 index)
    {
        const auto* parent = dynamic_cast<const MGroup*>(group);
        MView* element = parent != nullptr ? parent->ElementAt(index) : nullptr;
        EXPECT_TRUE(element != nullptr && element->IsSpace()) << "no gap at " << index;
        return element != nullptr ? element->ElementView() : nullptr;
    }

    Win_Bookmarks* window = nullptr;
    WizardViews* views = nullptr;  // the window's own, reached as a test may
};

}  // namespace

TEST_F(WindowLayout, FixedGapsKeepTheirSizeAtEveryWindowSize)
{
    // From the top: a gap, the pages, a gap, the button row, a gap.
    BView* topGap = GapAt(views->topGroup, 0);
    BView* bottomGap = GapAt(views->topGroup, 2);
    BView* lastGap = GapAt(views->topGroup, 4);
    MView* buttonRow = views->topGroup->ElementAt(3);
    BView* buttonGap = GapAt(buttonRow, 0);       // before the quit button
    BView* betweenButtons = GapAt(buttonRow, 4);  // between back and forward
    BView* listGap = GapAt(views->selectionPage->Child(), 1);
    ASSERT_FALSE(HasFailure());

    for (const auto& [width, height] : Sizes()) {
        LayOut(width, height);
        EXPECT_EQ(Height(*topGap), 10) << width << "x" << height;
        EXPECT_EQ(Height(*bottomGap), 20) << width << "x" << height;
        EXPECT_EQ(Height(*lastGap), 20) << width << "x" << height;
        EXPECT_EQ(Height(*listGap), 20) << width << "x" << height;
        EXPECT_EQ(Width(*buttonGap), 140) << width << "x" << height;
        EXPECT_EQ(Width(*betweenButtons), 10) << width << "x" << height;
        // The gaps stack without overlap: the pages start right below the first one.
        EXPECT_EQ(views->pages->Frame().top, 10);
        EXPECT_EQ(lastGap->Frame().bottom, height - 1);
    }
}

TEST_F(WindowLayout, ListPageSharesSpareHeightEighteenToTwo)
{
    for (float height : { 420.0f, 600.0f, 1000.0f }) {
        LayOut(500, height);
        const float listSpare = Height(*views->listWrapper) - views->listWrapper->limits.minHeight;
        const float borderSpare = Height(*views->listBorder) - views->listBorder->limits.minHeight;
        ASSERT_GT(borderSpare, 0) << height;
        // Whole pixels: the split may be off by the rounding of one boundary.
        EXPECT_NEAR(listSpare / (listSpare + borderSpare), 0.9, 1.0 / (listSpare + borderSpare))
            << height;
        // The wrapped list fills its wrapper.
        EXPECT_EQ(Height(*views->listContainer), Height(*views->listWrapper));
    }
}
