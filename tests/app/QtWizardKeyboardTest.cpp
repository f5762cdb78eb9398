// The wizard window on the Qt window system (offscreen), worked by keyboard and
// read as assistive technology reads it: Tab and Shift+Tab on each page, the
// names and roles of the controls, the list's cells, and the final page's path.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BookmarkCLV.h>
#include <BookmarkItem.h>
#include <ColumnListQtDriver.h>
#include <LayeredGroup.h>
#include <LayoutQtDriver.h>
#include <Looper.h>
#include <MBorder.h>
#include <MButton.h>
#include <MRadioGroup.h>
#include <MStringView.h>
#include <MTextControl.h>
#include <MediaButtons.h>
#include <Message.h>
#include <Stores.h>
#include <UseQtWindowSystem.h>
#include <Win_Bookmarks.h>
#include <WizardMessages.h>
#include <WizardViews.h>

namespace {

// Every test gets a shown, active wizard window filled with three rows, brings up one of the four
// pages, then presses keys through Qt or reads back what Qt rendered and exposes to accessibility.
// Views are changed and queried under the window's lock, and the lock is released before waiting
// so that the window can do its work. Qt's answers are matched to the wizard's controls by view
// id. The path here is the result text of the last page, long enough that it has to wrap there.
const std::string kLongPath = "/home/someone/Documents/Exported bookmarks/from the old laptop/"
                              "Favorites backup of the twenty-second of December/Links";

// The condition never holds, so the wait always runs its full length. It serves where there is no
// single state to wait for, above all before checking that something did not happen.
void settle()
{
    qt_wait_for([] { return false; }, 100);
}

class QtWizardKeys : public ::testing::Test {
protected:
    // Runs once, before the first test constructs a window; all tests of the class share that
    // window system.
    static void SetUpTestSuite() { use_qt_window_system(); }

    void SetUp() override
    {
        // Not deleted by the fixture: Quit() in TearDown destroys the window.
        window = new Win_Bookmarks;
        views = &wizard_views(window);
        window->Lock();
        // The two flags are folder and checked. The rows cover a checked bookmark, a checked
        // folder and an unchecked bookmark, which the accessibility tests read back in this order.
        rows.push_back(new BookmarkItem("http://home.example/", "Home page", false, true, 0));
        rows.push_back(new BookmarkItem("", "Work", true, true, 0));
        rows.push_back(new BookmarkItem("http://old.example/", "Old links", false, false, 0));
        window->FillList(rows);
        window->Unlock();
        window->Show();
        // Page 0 is the one shown first, so its radio group becoming visible means that the window
        // is really up.
        ASSERT_TRUE(qt_wait_for([&] { return qt_rendered_view(views->importFrom).visible; }));
        settle();
        // Key presses and focus checks need the active window, so a failure here ends the test
        // before its body runs.
        ASSERT_TRUE(qt_activate_window(window));
    }
    void TearDown() override
    {
        ASSERT_TRUE(window->Lock());
        // The list holds pointers to rows that the fixture owns. They are taken out first and
        // deleted only after the window has quit, so that nothing draws a deleted row.
        window->EmptyList();
        // Quit() needs the lock taken above and ends the window together with it, hence no
        // Unlock().
        window->Quit();
        qt_wait_for([] { return false; }, 50);
        for (BookmarkItem* row : rows)
            delete row;
    }

    // The page as the wizard shows it at that step, its buttons enabled likewise.
    void ShowPage(int32 page)
    {
        window->Lock();
        window->ShowPage(page);
        // Back is off on page 0 and Forward is off on page 3. Tab skips disabled buttons, so the
        // expected tab orders depend on these two lines.
        window->SetBackEnabled(page > 0);
        window->SetForwardEnabled(page < 3);
        if (page == 3)
            window->ShowResult(kLongPath.c_str());
        // Released before the wait: the window's own thread needs this lock to handle its
        // messages.
        window->Unlock();
        settle();
    }

    // Presses the key `count` times; the views the focus went to, in turn.
    std::vector<uint64> Press(FocusKey key, size_t count)
    {
        std::vector<uint64> visited;
        for (size_t i = 0; i < count; ++i) {
            const FocusedView focused = qt_press_focus_key(window, key);
            // Checked at every stop, so each test that tabs along also verifies that no hidden or
            // disabled control takes the focus.
            EXPECT_TRUE(focused.visible && focused.enabled)
                << focused.objectName << " took the focus";
            visited.push_back(focused.viewId);
        }
        return visited;
    }

    std::vector<uint64> Ids(const std::vector<BView*>& views)
    {
        std::vector<uint64> ids;
        for (BView* view : views)
            ids.push_back(view->Id());
        return ids;
    }

    Win_Bookmarks* window = nullptr;
    // Points into the window, so it must not be used once the window has quit.
    WizardViews* views = nullptr;  // the window's own, reached as a test may
    std::vector<BookmarkItem*> rows;
};

TEST_F(QtWizardKeys, TabAndShiftTabGoRoundTheShownEnabledControlsOfEachPageInOrder)
{
    struct Page {
        int32 index;
        std::vector<BView*> order;
    };
    // A radio group counts as one stop, whatever number of buttons it has. Page 0 lists no back
    // button and page 3 no forward button, as ShowPage disables them.
    const std::vector<Page> pages = {
        { 0, { views->importFrom, views->exportTo, views->quitButton, views->forwardButton } },
        { 1,
            { views->sourceControl, views->sourceButton, views->destinationControl,
                views->destinationButton, views->quitButton, views->backButton,
                views->forwardButton } },
        { 2,
            { views->bookmarkList, views->tickAllButton, views->untickAllButton,
                views->untickRepeatsButton, views->tickRepeatsButton, views->quitButton,
                views->backButton, views->forwardButton } },
        { 3, { views->resultPath, views->quitButton, views->backButton } },
    };
    for (const Page& page : pages) {
        SCOPED_TRACE("page " + std::to_string(page.index + 1));
        ShowPage(page.index);
        const std::vector<uint64> order = Ids(page.order);
        // Into the page's round, wherever the focus was before.
        const std::vector<uint64> start = Press(FocusKey::Tab, 1);
        // The first Tab may land anywhere in the page's round, but not outside it.
        ASSERT_NE(std::find(order.begin(), order.end(), start.front()), order.end())
            << "the first Tab went to view " << start.front();
        // Walks on to the first control, so that the recorded rounds start from a known place; one
        // full round of presses is the limit.
        for (size_t i = 0; i < order.size() && qt_focused_view(window).viewId != order.front(); ++i)
            Press(FocusKey::Tab, 1);
        ASSERT_EQ(qt_focused_view(window).viewId, order.front());
        // Twice round forwards, then twice round backwards.
        std::vector<uint64> forwards, backwards;
        // With four stops, one round forwards is 1, 2, 3, 0 and one backwards is 3, 2, 1, 0. Both
        // start from stop 0 and end there, so the backward run can follow directly. The second
        // round shows that the wrap at the end repeats.
        for (int round = 0; round < 2; ++round) {
            for (size_t i = 1; i <= order.size(); ++i)
                forwards.push_back(order[i % order.size()]);
            for (size_t i = order.size(); i-- > 0;)
                backwards.push_back(order[i]);
        }
        EXPECT_EQ(Press(FocusKey::Tab, forwards.size()), forwards);
        EXPECT_EQ(Press(FocusKey::ShiftTab, backwards.size()), backwards);
    }
}

// Counts what the buttons post.
class Recorder : public BLooper {
public:
    Recorder() : BLooper("recorder") { }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == MSG_FWD)
            ++forwards;
        else
            BLooper::MessageReceived(message);
    }
    // Atomic because the recorder's thread counts while the test's thread reads.
    std::atomic<int> forwards { 0 };
};

TEST_F(QtWizardKeys, EnterPressesTheFocusedButtonAsSpaceDoes)
{
    // On the heap because Run() starts the looper's own thread and Quit() deletes the object.
    auto* recorder = new Recorder;
    recorder->Run();
    window->Lock();
    // With the button's message going to the recorder, the wizard does not advance, and the button
    // stays shown and enabled between the presses.
    views->forwardButton->SetTarget(recorder);
    window->Unlock();
    ShowPage(0);
    // Page 0 has four stops, so eight presses are enough from wherever the focus starts; the
    // assertion after the loop catches a button never reached.
    for (int i = 0; i < 8 && qt_focused_view(window).viewId != views->forwardButton->Id(); ++i)
        Press(FocusKey::Tab, 1);
    ASSERT_EQ(qt_focused_view(window).viewId, views->forwardButton->Id());
    qt_press_focus_key(window, FocusKey::Enter);
    // The message arrives on another thread, so the count is awaited rather than read at once.
    EXPECT_TRUE(qt_wait_for([&] { return recorder->forwards == 1; }, 2000)) << recorder->forwards;
    qt_press_focus_key(window, FocusKey::Space);
    EXPECT_TRUE(qt_wait_for([&] { return recorder->forwards == 2; }, 2000)) << recorder->forwards;
    // A disabled button takes no Enter.
    window->Lock();
    views->forwardButton->SetEnabled(false);
    window->Unlock();
    settle();
    qt_press_focus_key(window, FocusKey::Enter);
    settle();
    // Nothing signals a press that was ignored. The settle before this line gives a wrongly posted
    // message time to arrive and raise the count to 3.
    EXPECT_EQ(recorder->forwards, 2);
    // A looper must be locked by whoever calls Quit() on it.
    recorder->Lock();
    recorder->Quit();
}

TEST_F(QtWizardKeys, TabIntoARadioGroupLandsOnItsCheckedButton)
{
    window->Lock();
    // Neither choice is the first button, so a focus that simply went to the first one would be
    // noticed.
    views->importFrom->SelectIndex(2);
    views->exportTo->SelectIndex(1);
    window->Unlock();
    ShowPage(0);
    for (int i = 0; i < 8 && qt_focused_view(window).viewId != views->quitButton->Id(); ++i)
        Press(FocusKey::Tab, 1);
    ASSERT_EQ(qt_focused_view(window).viewId, views->quitButton->Id());
    // Backwards from the quit button into "Export To", then "Import From".
    FocusedView focused = qt_press_focus_key(window, FocusKey::ShiftTab);
    // All buttons of a group report the group's view id; only the accessible name tells which one
    // has the focus.
    EXPECT_EQ(focused.viewId, views->exportTo->Id());
    EXPECT_EQ(focused.accessibleName, "Netscape");
    focused = qt_press_focus_key(window, FocusKey::ShiftTab);
    EXPECT_EQ(focused.viewId, views->importFrom->Id());
    EXPECT_EQ(focused.accessibleName, "Explorer");
    // The arrows change the choice; Tab then follows it.
    focused = qt_press_focus_key(window, FocusKey::Up);
    // Up goes from index 2, "Explorer", to index 1, "Netscape".
    EXPECT_EQ(focused.accessibleName, "Netscape");
    Press(FocusKey::Tab, 1);
    focused = qt_press_focus_key(window, FocusKey::ShiftTab);
    EXPECT_EQ(focused.accessibleName, "Netscape");
    window->Lock();
    // The group's own state has to follow as well, not only the focus that Qt reports.
    EXPECT_EQ(views->importFrom->SelectedIndex(), 1);
    window->Unlock();
}

TEST_F(QtWizardKeys, TabIntoTheListGivesItACurrentRowThatTheKeysMoveAtOnce)
{
    ShowPage(2);
    for (int i = 0; i < 8 && qt_focused_view(window).viewId != views->bookmarkList->Id(); ++i)
        Press(FocusKey::Tab, 1);
    ASSERT_EQ(qt_focused_view(window).viewId, views->bookmarkList->Id());
    // Reads the first selected row's index from the list itself, under the lock, rather than from
    // Qt.
    auto selection = [&] {
        window->Lock();
        const int32 row = views->bookmarkList->FullListCurrentSelection(0);
        window->Unlock();
        return row;
    };
    // Tab alone has to select row 0. The single Down then gives 1, which shows that the first key
    // press moves on and is not spent on picking a row.
    EXPECT_EQ(selection(), 0);
    qt_press_focus_key(window, FocusKey::Down);
    EXPECT_EQ(selection(), 1);
}

TEST_F(QtWizardKeys, FrameTitlesStandAtTheirContentsInsetAndTheLocationFieldsLineUp)
{
    struct Framed {
        int32 page;
        MBorder* border;
    };
    // The two radio groups are reached through their parents: the frame is expected two levels up.
    // With any other nesting the cast gives null, which the assertion in the loop reports before
    // the frame is used.
    const std::vector<Framed> frames = {
        { 0, views->browserPage },
        { 0, dynamic_cast<MBorder*>(views->importFrom->Parent()->Parent()) },
        { 0, dynamic_cast<MBorder*>(views->exportTo->Parent()->Parent()) },
        { 1, views->locationPage },
        { 2, views->selectionPage },
        { 2, views->listBorder },
    };
    for (const Framed& framed : frames) {
        ASSERT_NE(framed.border, nullptr);
        SCOPED_TRACE(framed.border->Label());
        // The frame's page has to be shown and settled before its title area can be measured.
        ShowPage(framed.page);
        window->Lock();
        BView* content = framed.border->Child()->ElementView();
        // Converted to window coordinates, as content and frame each have their own origin.
        const float contentLeft = content->ConvertToWindow(content->Bounds()).left;
        const float frameLeft = framed.border->ConvertToWindow(framed.border->Bounds()).left;
        window->Unlock();
        const RenderedView rendered = qt_rendered_view(framed.border);
        // An invalid rectangle would mean that no title was laid out, and its left edge would say
        // nothing.
        ASSERT_TRUE(rendered.titleArea.IsValid());
        EXPECT_EQ(rendered.titleArea.left, contentLeft);
        EXPECT_GE(contentLeft - frameLeft, 10);  // never flush against the frame's edge
    }

    ShowPage(1);
    const RenderedView source = qt_rendered_view(views->sourceControl);
    const RenderedView destination = qt_rendered_view(views->destinationControl);
    ASSERT_TRUE(source.fieldArea.IsValid() && destination.fieldArea.IsValid());
    EXPECT_EQ(source.fieldArea.left, destination.fieldArea.left);
    EXPECT_EQ(source.fieldArea.right, destination.fieldArea.right);
}

TEST_F(QtWizardKeys, AViewOfAHiddenPageGetsTheFocusOnlyOnceItsPageIsShown)
{
    ShowPage(1);
    // One Tab puts the focus on a known view of page 1, to compare with after the request.
    const uint64 before = Press(FocusKey::Tab, 1).front();
    window->Lock();
    views->importFrom->MakeFocus(true);
    window->Unlock();
    settle();
    // The request for a view on page 0 must not take the focus away from the page in view. It is
    // kept, though: showing page 0 is enough to carry it out, without a second MakeFocus.
    EXPECT_EQ(qt_focused_view(window).viewId, before);
    ShowPage(0);
    EXPECT_EQ(qt_focused_view(window).viewId, views->importFrom->Id());
}

TEST_F(QtWizardKeys, EveryFocusableObjectHasANameAndTheListItsCells)
{
    // A window, not a filler, named by its title.
    const AccessibleObject frame = qt_accessible_window(window);
    EXPECT_EQ(frame.role, "Window");
    EXPECT_EQ(frame.name, "Gleanfold");

    struct Named {
        BView* view;
        const char* role;
        const char* name;
    };
    // Indexed by page. The names listed are a selection; the check that a name exists at all
    // covers every focusable object.
    const std::vector<std::vector<Named>> pages = {
        { { views->importFrom, "Grouping", "Import From" },
            { views->exportTo, "Grouping", "Export To" }, { views->quitButton, "Button", "Quit" },
            { views->forwardButton, "Button", "Forward" } },
        { { views->sourceControl, "EditableText", "Source" },
            { views->sourceButton, "Button", "Select Source" },
            { views->destinationControl, "EditableText", "Destination" },
            { views->destinationButton, "Button", "Select Destination" },
            { views->backButton, "Button", "Back" } },
        { { views->bookmarkList, "Tree", "Bookmarks" } },
        { { views->resultPath, "StaticText", kLongPath.c_str() } },
    };
    for (int32 page = 0; page < 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        ShowPage(page);
        const std::vector<AccessibleObject> objects = qt_accessible_objects(window);
        int focusable = 0;
        for (const AccessibleObject& object : objects) {
            if (!object.focusable)
                continue;
            ++focusable;
            EXPECT_FALSE(object.name.empty())
                << object.role << " of view " << object.viewId << " has no name";
        }
        // Keeps the loop above from passing on an empty tree. Page 3 has the fewest stops, exactly
        // three: the path, Quit and Back.
        EXPECT_GE(focusable, 3);
        for (const Named& named : pages[static_cast<size_t>(page)]) {
            // The role is needed besides the id, because one view can expose several objects: the
            // "Import From" group has the same view id as its radio buttons.
            const auto found
                = std::find_if(objects.begin(), objects.end(), [&](const AccessibleObject& o) {
                      return o.viewId == named.view->Id() && o.role == named.role;
                  });
            ASSERT_NE(found, objects.end()) << "no " << named.role << " shown for " << named.name;
            EXPECT_EQ(found->name, named.name);
        }
        // The radio buttons are read by their labels, inside their named group.
        if (page == 0) {
            std::vector<std::string> radios;
            for (const AccessibleObject& object : objects)
                if (object.role == "RadioButton" && object.viewId == views->importFrom->Id())
                    radios.push_back(object.name);
            std::vector<std::string> labels;
            // The expected labels come from the offered stores, so a store added there needs no
            // change here as long as "Netpositive" stays first.
            for (const Store* store : offered_stores())
                labels.push_back(store->label);
            EXPECT_EQ(radios, labels);
            EXPECT_EQ(radios.front(), "Netpositive");
        }
        if (page == 2) {
            const auto list = std::find_if(objects.begin(), objects.end(),
                [&](const AccessibleObject& o) { return o.role == "Tree"; });
            ASSERT_NE(list, objects.end());
            // One entry per row given to FillList, each indexed by column; the sizes must agree
            // before the cells are read.
            ASSERT_EQ(list->cells.size(), rows.size());
            EXPECT_EQ(list->cells[0][kTitleColumn], "Home page");
            EXPECT_EQ(list->cells[0][kUrlColumn], "http://home.example/");
            EXPECT_EQ(list->cells[1][kTitleColumn], "Work");
        }
    }
}

TEST_F(QtWizardKeys, TheListReadsEachRowsCheckAndKindAndFollowsTheCheck)
{
    ShowPage(2);
    const auto cells = [&] {
        const std::vector<AccessibleObject> objects = qt_accessible_objects(window);
        const auto list
            = std::find_if(objects.begin(), objects.end(), [&](const AccessibleObject& o) {
                  return o.viewId == views->bookmarkList->Id() && o.role == "Tree";
              });
        // Without a list the result is empty, so the size check in expect fails instead of reading
        // past the end.
        return list != objects.end() ? list->cells : std::vector<std::vector<std::string>> {};
    };
    struct Read {
        const char* check;
        const char* kind;
    };
    const auto expect = [&](const std::vector<Read>& want) {
        const std::vector<std::vector<std::string>> read = cells();
        // Ends only this lambda when it fails; the test itself goes on.
        ASSERT_EQ(read.size(), want.size());
        for (size_t row = 0; row < want.size(); ++row) {
            SCOPED_TRACE(read[row][kTitleColumn]);
            EXPECT_EQ(read[row][kCheckColumn], want[row].check);
            EXPECT_EQ(read[row][kKindColumn], want[row].kind);
        }
    };
    expect(
        { { "Selected", "Bookmark" }, { "Selected", "Folder" }, { "Not selected", "Bookmark" } });

    // A screen reader is told of a flipped check, and not of rows drawn anew unchanged.
    qt_take_changed_row_reports(views->bookmarkList);
    window->Lock();
    // Redraws every row with nothing changed, which must yield no report.
    views->bookmarkList->Invalidate();
    window->Unlock();
    settle();
    EXPECT_EQ(qt_take_changed_row_reports(views->bookmarkList), 0);

    // Flipped the way a click in the check cell flips them, both ways.
    window->Lock();
    // Row 1 goes from checked to unchecked and row 2 the other way.
    for (int32 index : { 1, 2 }) {
        rows[static_cast<size_t>(index)]->SetChecked(!rows[static_cast<size_t>(index)]->checked);
        // SetChecked changes the item only; this has the list draw the row again, which is when
        // the change can be noticed.
        views->bookmarkList->InvalidateItem(index);
    }
    window->Unlock();
    settle();
    expect(
        { { "Selected", "Bookmark" }, { "Not selected", "Folder" }, { "Selected", "Bookmark" } });
    // One report for each flipped row and none for row 0. The earlier take emptied the count, so
    // only these flips are in it.
    EXPECT_EQ(qt_take_changed_row_reports(views->bookmarkList), 2);
}

TEST_F(QtWizardKeys, TheLongResultPathWrapsWhollyIntoViewAndCanBeCopied)
{
    ShowPage(3);
    // Wrapping settles only after layout has run, so the fit is awaited before the geometry is
    // kept for comparison.
    ASSERT_TRUE(qt_wait_for([&] { return qt_rendered_view(views->resultPath).textFits; }, 2000));
    const RenderedView path = qt_rendered_view(views->resultPath);
    ASSERT_TRUE(path.visible);
    EXPECT_EQ(path.text, kLongPath);
    EXPECT_TRUE(path.textSelectable);
    // Text to read and copy, not a field: no caret, but Tab, Select All and Copy.
    EXPECT_FALSE(path.showsCaret);
    for (int i = 0; i < 6 && qt_focused_view(window).viewId != views->resultPath->Id(); ++i)
        Press(FocusKey::Tab, 1);
    ASSERT_EQ(qt_focused_view(window).viewId, views->resultPath->Id());
    qt_press_focus_key(window, FocusKey::SelectAll);
    qt_press_focus_key(window, FocusKey::Copy);
    // The copy has to be the path exactly, without line breaks from the wrapping.
    EXPECT_EQ(qt_clipboard_text(), kLongPath);
    // Wrapped, not widening the window to the path's length.
    window->Lock();
    const BRect frame = window->Frame();
    window->Unlock();
    EXPECT_LT(path.geometry.Width(), frame.Width());
    EXPECT_LT(frame.Width(), 600);

    // A narrower window wraps it into more lines, still all in view.
    window->Lock();
    float minWidth, maxWidth, minHeight, maxHeight;
    // The smallest allowed width is asked of the window, so the test follows a change of its
    // limits.
    window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
    window->ResizeTo(minWidth, frame.Height());
    window->Unlock();
    settle();
    ASSERT_TRUE(qt_wait_for([&] { return qt_rendered_view(views->resultPath).textFits; }, 2000));
    // Compared with the earlier height less one, so a path that keeps its height passes and one
    // that loses a unit or more fails.
    EXPECT_GT(qt_rendered_view(views->resultPath).geometry.Height(), path.geometry.Height() - 1);
}

}  // namespace
