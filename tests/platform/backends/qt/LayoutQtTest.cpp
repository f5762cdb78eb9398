// The layout elements on the Qt window system (offscreen): the sizes the
// elements negotiate and the widgets Qt shows agree, with the desktop's font.
#include <BubbleHelper.h>
#include <ColumnListQtDriver.h>
#include <LayoutQtDriver.h>
#include <MWindow.h>
#include <UseQtWindowSystem.h>

#include <thread>

#include <gtest/gtest.h>

#include "WizardLikeTree.h"

namespace {

class QtLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() { use_qt_window_system(); }

    void SetUp() override
    {
        tree = new WizardLikeTree;
        window = new MWindow(BRect(200, 160, 560, 480), "Gleanfold", B_TITLED_WINDOW, 0);
        window->AddChild(tree->topGroup);
        window->LayoutContent();
        window->Show();
        // The peers measure their widgets and the window lays itself out again.
        ASSERT_TRUE(qt_wait_for([&] { return qt_rendered_view(tree->importFrom).found; }));
        qt_wait_for([] { return false; }, 100);
    }

    void TearDown() override
    {
        ASSERT_TRUE(window->Lock());
        window->Quit();  // deletes the views
        qt_wait_for([] { return false; }, 50);
        tree->topGroup = nullptr;
        delete tree;
    }

    // Platform frame and widget geometry of an element, and whether Qt has room
    // for what the widget shows.
    void ExpectAgreement(BView* view, const char* what)
    {
        window->Lock();
        const BRect frame = view->Frame();
        window->Unlock();
        const RenderedView shown = qt_rendered_view(view);
        ASSERT_TRUE(shown.found) << what;
        EXPECT_EQ(shown.geometry, frame) << what;
        EXPECT_GE(shown.geometry.IntegerWidth() + 1, shown.minWidth) << what << " is too narrow";
        EXPECT_GE(shown.geometry.IntegerHeight() + 1, shown.minHeight) << what << " is too short";
    }

    WizardLikeTree* tree = nullptr;
    MWindow* window = nullptr;
};

}  // namespace

TEST_F(QtLayout, WidgetsGetTheFramesTheLayoutGivesAndTheWindowItsContentsMinimum)
{
    window->Lock();
    const minimax limits = tree->topGroup->LayoutLimits();
    window->Unlock();
    const BPoint minimum = qt_window_minimum(window);
    EXPECT_EQ(minimum.x, limits.minWidth);
    EXPECT_EQ(minimum.y, limits.minHeight);
    ExpectAgreement(tree->importFrom, "Import From radio buttons");
    ExpectAgreement(tree->exportTo, "Export To radio buttons");
    ExpectAgreement(tree->pages->LayerAt(0)->ElementView(), "first page's frame");
    ExpectAgreement(tree->pages, "pages");

    // A larger window: the layout follows and Qt shows what the layout says.
    window->Lock();
    window->ResizeTo(699, 599);
    window->Unlock();
    qt_wait_for([] { return false; }, 100);
    ExpectAgreement(tree->pages, "pages, larger window");
    window->Lock();
    tree->pages->ActivateLayer(2);
    window->Unlock();
    ASSERT_TRUE(qt_wait_for([&] { return qt_rendered_view(tree->listBorder).visible; }));
    ExpectAgreement(tree->listBorder, "activity frame");
    ExpectAgreement(tree->progressBar, "progress bar");
    ExpectAgreement(tree->listWrapper, "list wrapper");
}

TEST_F(QtLayout, OnlyTheActiveLayerIsShown)
{
    auto visibleLayers = [&] {
        std::vector<int32> shown;
        for (int32 i = 0; i < 4; ++i)
            if (qt_rendered_view(tree->pages->LayerAt(i)->ElementView()).visible)
                shown.push_back(i);
        return shown;
    };
    EXPECT_EQ(visibleLayers(), std::vector<int32> {0});
    for (int32 layer : {1, 3, 2}) {
        window->Lock();
        tree->pages->ActivateLayer(layer);
        window->Unlock();
        EXPECT_TRUE(qt_wait_for([&] { return visibleLayers() == std::vector<int32> {layer}; }))
            << "layer " << layer;
    }
}

TEST_F(QtLayout, ControlsAreStandardWidgetsThatTalkBackToTheirElements)
{
    ASSERT_TRUE(qt_click_radio_button(tree->exportTo, 2));
    // Answered from the element's own state, from any thread, at once.
    int32 seen = -1;
    std::thread([&] { seen = tree->exportTo->SelectedIndex(); }).join();
    EXPECT_EQ(seen, 2);

    window->Lock();
    BView* buttonRow = tree->topGroup->ElementAt(3)->ElementView();
    BView* stop = buttonRow->ChildAt(1);
    BView* back = buttonRow->ChildAt(3);
    window->Unlock();
    for (const auto& [view, name] : {std::pair {stop, "Quit"}, {back, "Back"}}) {
        const RenderedView button = qt_rendered_view(view);
        EXPECT_EQ(button.kind, "QToolButton");
        EXPECT_EQ(button.accessibleName, name);
        EXPECT_TRUE(button.hasIcon) << name;
    }
    EXPECT_EQ(qt_rendered_view(tree->importFrom->Parent()->Parent()).kind, "QGroupBox");
    EXPECT_EQ(qt_rendered_view(tree->progressBar).kind, "QProgressBar");

    // A tooltip set from another thread, without the lock, reaches the widget.
    BubbleHelper help;
    std::thread([&] { help.SetHelp(back, "Cannot go back"); }).join();
    EXPECT_TRUE(qt_wait_for([&] { return qt_rendered_view(back).toolTip == "Cannot go back"; }));
    std::thread([&] { help.SetHelp(back, "Back to the browsers"); }).join();
    EXPECT_TRUE(qt_wait_for([&] { return qt_rendered_view(back).toolTip == "Back to the browsers"; }));
}
