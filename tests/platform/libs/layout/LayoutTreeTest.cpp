// Layout elements put together: a layered group and a window whose content is
// a layout. The wizard's own window is laid out in tests/ui.
#include <LayeredGroup.h>
#include <MBorder.h>
#include <MProgressBar.h>
#include <MWindow.h>
#include <Space.h>
#include <VGroup.h>

#include <gtest/gtest.h>

namespace {

Space* Gap(float width, float height)
{
    return new Space(minimax(width, height, width, height, 1.0f));
}

}  // namespace

TEST(LayoutTree, LayeredGroupShowsExactlyOneLayer)
{
    // Four layers: a gap, a frame that can stretch, a frame around a layered
    // group of its own, and another gap.
    auto* inner = new LayeredGroup(new MProgressBar(nullptr, false), new Space(), nullptr);
    auto* group = new LayeredGroup(Gap(40, 20), new MBorder(3, 10, "Stretches", new Space()),
        new MBorder(3, 10, "Inner", inner), Gap(30, 30), nullptr);
    group->LayoutLimits();
    group->LayoutIn(BRect(0, 0, 359, 319));
    auto shown = [](LayeredGroup* layered) {
        std::vector<int32> layers;
        for (int32 i = 0; i < layered->CountLayers(); ++i)
            if (!layered->LayerAt(i)->ElementView()->IsHidden())
                layers.push_back(i);
        return layers;
    };
    EXPECT_EQ(shown(group), std::vector<int32> { 0 });
    for (int32 layer : { 2, 3, 1, 3 }) {
        group->ActivateLayer(layer);
        EXPECT_EQ(shown(group), std::vector<int32> { layer });
    }
    group->ActivateLayer(7);  // no such layer: nothing changes
    EXPECT_EQ(shown(group), std::vector<int32> { 3 });
    group->ActivateLayer(2);
    EXPECT_EQ(shown(inner), std::vector<int32> { 0 });
    inner->ActivateLayer(1);
    EXPECT_EQ(shown(inner), std::vector<int32> { 1 });
    // A layer that can stretch gets the group's whole area, shown or not.
    EXPECT_EQ(group->LayerAt(1)->ElementView()->Frame(), group->Bounds());
    EXPECT_EQ(group->LayerAt(2)->ElementView()->Frame(), group->Bounds());
    delete group;
}

TEST(LayoutTree, WindowMinimumFollowsTheContentAndANewSizeLaysItOutAgain)
{
    Space* lastGap = Gap(0, 20);
    auto* content
        = new VGroup(Gap(200, 10), new MBorder(3, 10, "Stretches", new Space()), lastGap, nullptr);
    MWindow* window = new MWindow(BRect(200, 160, 560, 480), "Gleanfold", B_TITLED_WINDOW, 0);
    window->Lock();
    window->AddChild(content);
    window->LayoutContent();
    float minWidth, maxWidth, minHeight, maxHeight;
    window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
    EXPECT_EQ(minWidth + 1, content->limits.minWidth);
    EXPECT_EQ(minHeight + 1, content->limits.minHeight);
    EXPECT_GE(content->limits.minWidth, 200);
    EXPECT_EQ(content->Frame(), window->Bounds());

    // The user makes the window larger: the content follows.
    window->DeliverFrame(BRect(200, 160, 800, 900));
    EXPECT_EQ(content->Frame(), BRect(0, 0, 600, 740));
    EXPECT_EQ(lastGap->Frame().bottom, 740);
    // And smaller than the content allows: the window keeps the content's minimum.
    window->ResizeTo(10, 10);
    EXPECT_EQ(window->Bounds().Width(), minWidth);
    EXPECT_EQ(window->Bounds().Height(), minHeight);
    window->Quit();  // deletes the content
}
