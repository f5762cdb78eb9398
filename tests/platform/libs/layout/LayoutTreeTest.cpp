#include <MWindow.h>

#include <gtest/gtest.h>

#include "WizardLikeTree.h"

namespace {
float Height(const BView& view)
{
    return view.Frame().Height() + 1;
}
float Width(const BView& view)
{
    return view.Frame().Width() + 1;
}
}  // namespace

TEST(LayoutTree, FixedGapsKeepTheirSizeAtEveryWindowSize)
{
    WizardLikeTree tree;
    for (const auto& [width, height] : {std::pair {360.0f, 320.0f}, {500.0f, 700.0f}, {800.0f, 420.0f}}) {
        tree.LayOut(width, height);
        EXPECT_EQ(Height(*tree.topGap), 10) << width << "x" << height;
        EXPECT_EQ(Height(*tree.bottomGap), 20) << width << "x" << height;
        EXPECT_EQ(Height(*tree.lastGap), 20) << width << "x" << height;
        EXPECT_EQ(Height(*tree.listGap), 20) << width << "x" << height;
        EXPECT_EQ(Width(*tree.buttonGap), 140) << width << "x" << height;
        EXPECT_EQ(Width(*tree.betweenButtons), 10) << width << "x" << height;
        // The gaps stack without overlap: the pages start right below the first one.
        EXPECT_EQ(tree.pages->Frame().top, 10);
        EXPECT_EQ(tree.lastGap->Frame().bottom, height - 1);
    }
}

TEST(LayoutTree, ListPageSharesSpareHeightEighteenToTwo)
{
    WizardLikeTree tree;
    for (float height : {420.0f, 600.0f, 1000.0f}) {
        tree.LayOut(400, height);
        const float listSpare = Height(*tree.listWrapper) - tree.listWrapper->limits.minHeight;
        const float borderSpare = Height(*tree.listBorder) - tree.listBorder->limits.minHeight;
        ASSERT_GT(borderSpare, 0) << height;
        // Whole pixels: the split may be off by the rounding of one boundary.
        EXPECT_NEAR(listSpare / (listSpare + borderSpare), 0.9, 1.0 / (listSpare + borderSpare))
            << height;
        // The wrapped view fills its wrapper.
        EXPECT_EQ(Height(*tree.listView), Height(*tree.listWrapper));
    }
}

TEST(LayoutTree, LayeredGroupShowsExactlyOneLayer)
{
    WizardLikeTree tree;
    tree.LayOut(360, 320);
    auto shown = [](LayeredGroup* group) {
        std::vector<int32> layers;
        for (int32 i = 0; i < group->CountLayers(); ++i)
            if (!group->LayerAt(i)->ElementView()->IsHidden())
                layers.push_back(i);
        return layers;
    };
    EXPECT_EQ(shown(tree.pages), std::vector<int32> {0});
    for (int32 layer : {2, 3, 1, 3}) {
        tree.pages->ActivateLayer(layer);
        EXPECT_EQ(shown(tree.pages), std::vector<int32> {layer});
    }
    tree.pages->ActivateLayer(7);  // no such layer: nothing changes
    EXPECT_EQ(shown(tree.pages), std::vector<int32> {3});
    tree.pages->ActivateLayer(2);
    EXPECT_EQ(shown(tree.activityLayers), std::vector<int32> {0});
    tree.activityLayers->ActivateLayer(1);
    EXPECT_EQ(shown(tree.activityLayers), std::vector<int32> {1});
    // A layer that can stretch gets the group's whole area, shown or not.
    EXPECT_EQ(tree.pages->LayerAt(2)->ElementView()->Frame(), tree.pages->Bounds());
}

TEST(LayoutTree, WindowMinimumFollowsTheContentAndANewSizeLaysItOutAgain)
{
    WizardLikeTree tree;
    MWindow* window = new MWindow(BRect(200, 160, 560, 480), "Gleanfold", B_TITLED_WINDOW, 0);
    window->Lock();
    window->AddChild(tree.topGroup);
    window->LayoutContent();
    float minWidth, maxWidth, minHeight, maxHeight;
    window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
    EXPECT_EQ(minWidth + 1, tree.topGroup->limits.minWidth);
    EXPECT_EQ(minHeight + 1, tree.topGroup->limits.minHeight);
    EXPECT_EQ(tree.topGroup->Frame(), window->Bounds());

    // The user makes the window larger: the content follows.
    window->DeliverFrame(BRect(200, 160, 800, 900));
    EXPECT_EQ(tree.topGroup->Frame(), BRect(0, 0, 600, 740));
    EXPECT_EQ(tree.lastGap->Frame().bottom, 740);
    // And smaller than the content allows: the window keeps the content's minimum.
    window->ResizeTo(10, 10);
    EXPECT_EQ(window->Bounds().Width(), minWidth);
    EXPECT_EQ(window->Bounds().Height(), minHeight);
    tree.topGroup->RemoveSelf();  // the tree's owner deletes it
    window->Quit();
}
