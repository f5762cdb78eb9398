// The layout elements on the Qt window system (offscreen): the sizes the
// elements negotiate and the widgets Qt shows agree, with the desktop's font.
// The layout shown is the wizard's own window.
#include <BubbleHelper.h>
#include <ColumnListQtDriver.h>
#include <LayeredGroup.h>
#include <LayoutQtDriver.h>
#include <MBViewWrapper.h>
#include <MBorder.h>
#include <MButton.h>
#include <MProgressBar.h>
#include <MRadioGroup.h>
#include <MTextControl.h>
#include <MediaButtons.h>
#include <UseQtWindowSystem.h>
#include <VGroup.h>
#include <Win_Bookmarks.h>
#include <WizardViews.h>

#include <thread>

#include <gtest/gtest.h>

namespace {

class QtLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() { use_qt_window_system(); }

    void SetUp() override
    {
        window = new Win_Bookmarks;
        views = &wizard_views(window);
        window->Show();
        // The peers measure their widgets and the window lays itself out again.
        ASSERT_TRUE(qt_wait_for([&] { return qt_rendered_view(views->importFrom).found; }));
        qt_wait_for([] { return false; }, 100);
    }

    void TearDown() override
    {
        ASSERT_TRUE(window->Lock());
        window->Quit();  // deletes the views
        qt_wait_for([] { return false; }, 50);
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

    Win_Bookmarks* window = nullptr;
    WizardViews* views = nullptr;  // the window's own, reached as a test may
};

}  // namespace

TEST_F(QtLayout, WidgetsGetTheFramesTheLayoutGivesAndTheWindowItsContentsMinimum)
{
    window->Lock();
    const minimax limits = views->topGroup->LayoutLimits();
    window->Unlock();
    const BPoint minimum = qt_window_minimum(window);
    EXPECT_EQ(minimum.x, limits.minWidth);
    EXPECT_EQ(minimum.y, limits.minHeight);
    ExpectAgreement(views->importFrom, "Import From radio buttons");
    ExpectAgreement(views->exportTo, "Export To radio buttons");
    ExpectAgreement(views->pages->LayerAt(0)->ElementView(), "first page's frame");
    ExpectAgreement(views->pages, "pages");

    // A larger window: the layout follows and Qt shows what the layout says.
    window->Lock();
    window->ResizeBy(120, 80);
    window->Unlock();
    qt_wait_for([] { return false; }, 100);
    ExpectAgreement(views->pages, "pages, larger window");
    window->Lock();
    views->pages->ActivateLayer(2);
    window->Unlock();
    ASSERT_TRUE(qt_wait_for([&] { return qt_rendered_view(views->listBorder).visible; }));
    ExpectAgreement(views->listBorder, "activity frame");
    ExpectAgreement(views->progressBar, "progress bar");
    ExpectAgreement(views->listWrapper, "list wrapper");
}

TEST_F(QtLayout, OnlyTheActiveLayerIsShown)
{
    auto visibleLayers = [&] {
        std::vector<int32> shown;
        for (int32 i = 0; i < 4; ++i)
            if (qt_rendered_view(views->pages->LayerAt(i)->ElementView()).visible)
                shown.push_back(i);
        return shown;
    };
    EXPECT_EQ(visibleLayers(), std::vector<int32> { 0 });
    for (int32 layer : { 1, 3, 2 }) {
        window->Lock();
        views->pages->ActivateLayer(layer);
        window->Unlock();
        EXPECT_TRUE(qt_wait_for([&] { return visibleLayers() == std::vector<int32> { layer }; }))
            << "layer " << layer;
    }
}

TEST_F(QtLayout, ControlsAreStandardWidgetsThatTalkBackToTheirElements)
{
    ASSERT_TRUE(qt_click_radio_button(views->exportTo, 2));
    // Answered from the element's own state, from any thread, at once.
    int32 seen = -1;
    std::thread([&] { seen = views->exportTo->SelectedIndex(); }).join();
    EXPECT_EQ(seen, 2);

    BView* stop = views->quitButton;
    BView* back = views->backButton;
    for (const auto& [view, name] : { std::pair { stop, "Quit" }, { back, "Back" } }) {
        const RenderedView button = qt_rendered_view(view);
        EXPECT_EQ(button.kind, "QToolButton");
        EXPECT_EQ(button.accessibleName, name);
        EXPECT_TRUE(button.hasIcon) << name;
    }
    EXPECT_EQ(qt_rendered_view(views->importFrom->Parent()->Parent()).kind, "QGroupBox");
    EXPECT_EQ(qt_rendered_view(views->progressBar).kind, "QProgressBar");

    // A tooltip set from another thread, without the lock, reaches the widget.
    BubbleHelper help;
    std::thread([&] { help.SetHelp(back, "Cannot go back"); }).join();
    EXPECT_TRUE(qt_wait_for([&] { return qt_rendered_view(back).toolTip == "Cannot go back"; }));
    std::thread([&] { help.SetHelp(back, "Back to the browsers"); }).join();
    EXPECT_TRUE(
        qt_wait_for([&] { return qt_rendered_view(back).toolTip == "Back to the browsers"; }));
}

namespace {

// What the kit holds reaches the widgets after they are shown, and follows
// each change: a field's placeholder beside its text, a radio button's own
// tooltip, a push button's label with its key mark but a name without.
TEST_F(QtLayout, PlaceholdersButtonTooltipsAndPushButtonsFollowTheKit)
{
    MTextControl* source = views->sourceControl;
    window->Lock();
    window->ShowPage(1);
    source->SetPlaceholder("<C:/WINDOWS>/Favorites");
    window->Unlock();
    EXPECT_TRUE(qt_wait_for(
        [&] { return qt_rendered_view(source).placeholder == "<C:/WINDOWS>/Favorites"; }));
    EXPECT_EQ(qt_rendered_view(source).text, "");
    window->Lock();
    source->SetText("/home/someone/Favorites");
    source->SetPlaceholder("");
    window->Unlock();
    EXPECT_TRUE(qt_wait_for([&] {
        const RenderedView shown = qt_rendered_view(source);
        return shown.text == "/home/someone/Favorites" && shown.placeholder.empty();
    }));

    auto descriptionOf = [&](const std::string& name) {
        for (const AccessibleObject& object : qt_accessible_objects(window))
            if (object.role == "RadioButton" && object.name == name)
                return object.description;
        return std::string("<no such button>");
    };
    window->Lock();
    views->importFrom->SetButtonHelp(1, "Netscape: a file");
    window->ShowPage(0);
    window->Unlock();
    EXPECT_TRUE(qt_wait_for([&] { return descriptionOf("Netscape") == "Netscape: a file"; }))
        << descriptionOf("Netscape");

    window->Lock();
    window->ShowPage(2);
    window->Unlock();
    ASSERT_TRUE(qt_wait_for([&] { return qt_rendered_view(views->tickAllButton).visible; }));
    const RenderedView tick = qt_rendered_view(views->tickAllButton);
    EXPECT_EQ(tick.kind, "QPushButton");
    EXPECT_EQ(tick.text, "&Tick all");
    EXPECT_EQ(tick.accessibleName, "Tick all");
    ExpectAgreement(views->tickAllButton, "Tick all");
}

}  // namespace
