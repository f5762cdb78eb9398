/*
 * Runs the wizard application on a thread of its own against a headless window system, and drives
 * it as a user would. A test calls Start, sends messages or clicks, and reads state back; TearDown
 * stops what is still running. Send returns only after the application has worked through its
 * queue, which lets the next line of a test look at the result. State of the application is read
 * under its lock, state of the window through WithWindow. The functions at the end turn stores on
 * disk into sorted lines to compare.
 */
#include "WizardFixture.h"
#include <TestScratch.h>

#include <algorithm>
#include <filesystem>

#include <Bookmark.h>
#include <BookmarkCLV.h>
#include <BookmarkHandler.h>
#include <BookmarkItem.h>
#include <FilePanel.h>
#include <Icons.h>
#include <Message.h>
#include <Node.h>
#include <OS.h>
#include <Stores.h>
#include <TypeConstants.h>
#include <UserHome.h>
#include <Win_Bookmarks.h>
#include <WizardViews.h>

namespace fs = std::filesystem;

namespace gftest {

namespace {
constexpr uint32 kIdle = 'idle';
}

// TestApp ----------------------------------------------------------------------

void TestApp::MessageReceived(BMessage* message)
{
    // The idle marker is the fixture's own message; everything else goes to the real application
    // unchanged.
    if (message->what != kIdle) {
        App_Bookmarks::MessageReceived(message);
        return;
    }
    // Whatever was posted while the marker waited is handled first.
    if (!MessageQueue()->IsEmpty()) {
        // The marker goes to the back of the queue again, so messages posted by earlier handlers
        // are also finished before the application counts as idle.
        PostMessage(kIdle);
        return;
    }
    std::lock_guard lock(fMutex);
    fIdleSeen++;
    fIdle.notify_all();
}

// False when the marker cannot be posted or does not come through in time.
bool TestApp::WaitIdle(std::chrono::seconds timeout)
{
    std::unique_lock lock(fMutex);
    // Read before posting, so a marker handled before the wait begins still counts: with 4 seen
    // before and 5 by then, the condition is true at once and no wakeup is missed.
    const uint64 before = fIdleSeen;
    // MessageReceived needs this mutex to count the marker, so it is not held while posting.
    lock.unlock();
    if (PostMessage(kIdle) != B_OK)
        return false;
    lock.lock();
    return fIdle.wait_for(lock, timeout, [&] { return fIdleSeen > before; });
}

// Forms the whole body of a getter: it declares a local and returns. The value is copied while the
// application is locked, so it does not change under the caller.
#define UNDER_APP_LOCK(expression)                                                                 \
    Lock();                                                                                        \
    auto value = (expression);                                                                     \
    Unlock();                                                                                      \
    return value

int32 TestApp::Step()
{
    UNDER_APP_LOCK(step);
}
bool TestApp::SourceChosen()
{
    UNDER_APP_LOCK(sourceChosen);
}
bool TestApp::DestinationChosen()
{
    UNDER_APP_LOCK(destinationChosen);
}
int32 TestApp::ImportChoice()
{
    UNDER_APP_LOCK(importChoice);
}
int32 TestApp::ExportChoice()
{
    UNDER_APP_LOCK(exportChoice);
}

void TestApp::ForceChoices(int32 importCode, int32 exportCode)
{
    // Both choices change under one lock, so the application's thread cannot handle a message with
    // one new and one old.
    Lock();
    importChoice = importCode;
    exportChoice = exportCode;
    Unlock();
}

// WizardTest -------------------------------------------------------------------

void WizardTest::SetUp()
{
    ScratchTree::SetUp();
    system = &use_headless_window_system();
    system->ClearRecords();
    system->SetAlertScript(
        [this](const AlertRequest& request) { return alerts.PresentAlert(request); });
    system->SetPanelScript([this](const FilePanelRequest& request) {
        // An empty answer leaves the panel unanswered, as if the user had not yet chosen.
        if (panelAnswer == kCancelPanel)
            file_panel_cancel(request.id);
        else if (!panelAnswer.empty())
            file_panel_choose(request.id, panelAnswer.c_str());
    });
}

void WizardTest::TearDown()
{
    // Must come first: the scripts below capture this fixture, and the application may call them
    // until its threads have ended.
    Stop();
    EXPECT_EQ(system->CountWindowThreads(), 0);
    EXPECT_LT(find_thread("busybar"), 0) << "the busy bar's thread outlived its window";
    system->SetAlertScript(nullptr);
    system->SetPanelScript(nullptr);
    // The test's own home folder (see TestHome.cpp), with any default store
    // made in it; never a real user's.
    const std::string home = user_home_folder();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; a home folder elsewhere is left alone.
    if (home.rfind(test_scratch_root(), 0) == 0)
        fs::remove_all(home);
    ScratchTree::TearDown();
}

void WizardTest::Start()
{
    // Reset before the thread starts, since that thread sets it to true as soon as Run returns.
    ended = false;
    app = new TestApp();
    runner = std::thread([this] {
        app->Run();
        ended = true;
    });
    // Start returns with the start-up messages handled, so a test can look at the window straight
    // away.
    ASSERT_TRUE(app->WaitIdle());
}

void WizardTest::Stop()
{
    // Lets TearDown call this again after a test has stopped the application itself, or never
    // started it.
    if (app == nullptr)
        return;
    if (!ended)
        app->PostMessage(MSG_STP);
    // The thread still uses app until Run returns, so the join has to come before the delete.
    runner.join();
    delete app;
    app = nullptr;
    system->JoinClosedWindowThreads();
}

bool WizardTest::WaitForEnd()
{
    // At most 2000 naps of 10 ms, about 20 seconds.
    for (int i = 0; i < 2000 && !ended; i++)
        snooze(10000);
    return ended;
}

void WizardTest::Send(uint32 what)
{
    BMessage message(what);
    Send(&message);
}

void WizardTest::Send(BMessage* message)
{
    ASSERT_EQ(app->PostMessage(message), B_OK);
    ASSERT_TRUE(app->WaitIdle());
}

bool WizardTest::WithWindow(const std::function<void(Win_Bookmarks*)>& f)
{
    // When there is no window to lock, f is not run and whatever the caller set beforehand stays
    // as it was.
    if (!Win_Bookmarks::LockMain())
        return false;
    f(Win_Main);
    Win_Bookmarks::UnlockMain();
    return true;
}

void WizardTest::ChooseSource(const std::string& path)
{
    // The panel script reads the answer while the request is being handled, so it is set before
    // Send and cleared only after. A later panel then does not get this path by accident.
    panelAnswer = path;
    Send(MSG_SRC_REQUEST);
    panelAnswer.clear();
}

void WizardTest::ChooseDestination(const std::string& path)
{
    panelAnswer = path;
    Send(MSG_DST_REQUEST);
    panelAnswer.clear();
}

void WizardTest::ChooseBrowsers(int32 importBrowser, int32 exportBrowser)
{
    ASSERT_TRUE(WithWindow(
        [&](Win_Bookmarks* window) { window->SelectBrowsers(importBrowser, exportBrowser); }));
}

void WizardTest::ImportFrom(int32 importBrowser, const std::string& source, int32 exportBrowser,
    const std::string& destination)
{
    // Two steps forward lead from the browser page over the source and destination page to the
    // list, step 2. A failed assertion in a helper ends only that helper, so the check at the end
    // also catches a step that went wrong on the way.
    ChooseBrowsers(importBrowser, exportBrowser);
    Send(MSG_FWD);
    ChooseSource(source);
    ChooseDestination(destination);
    Send(MSG_FWD);
    ASSERT_EQ(app->Step(), 2);
}

int32 WizardTest::RowOf(const std::string& title)
{
    // Stays -1 when no row has the title or the window is gone. The full list is searched, with
    // the rows of collapsed folders; of several equal titles the last one wins.
    int32 found = -1;
    WithWindow([&](Win_Bookmarks* window) {
        for (int32 i = 0; i < wizard_views(window).bookmarkList->FullListCountItems(); i++) {
            auto* row
                = static_cast<BookmarkItem*>(wizard_views(window).bookmarkList->FullListItemAt(i));
            if (title == row->Title())
                found = i;
        }
    });
    return found;
}

std::vector<RowState> WizardTest::Rows()
{
    std::vector<RowState> rows;
    WithWindow([&](Win_Bookmarks* window) {
        for (int32 i = 0; i < wizard_views(window).bookmarkList->FullListCountItems(); i++) {
            auto* row
                = static_cast<BookmarkItem*>(wizard_views(window).bookmarkList->FullListItemAt(i));
            // Row i and record i are taken to be the same bookmark, which lets a test compare the
            // tick shown, the row's state and the record's selection.
            const Bookmark* record = BookHandler->RecordAt(i);
            rows.push_back({ row->Title(), row->checked, record != nullptr && record->IsSelected(),
                row->GetColumnContentBitmap(kCheckColumn) == CheckOn_MICN });
        }
    });
    return rows;
}

void WizardTest::ClickExpander(const std::string& title)
{
    const int32 index = RowOf(title);
    ASSERT_GE(index, 0) << title;
    BookmarkCLV* list = nullptr;
    BRect frame;
    WithWindow([&](Win_Bookmarks* window) {
        list = wizard_views(window).bookmarkList;
        // Copied out under the window's lock; the click itself is made after the lock is released.
        frame = list->ExpanderFrame(index);
    });
    ASSERT_TRUE(frame.IsValid()) << title << " shows no expander";
    HeadlessWindowSystem::Click(
        list, BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
}

void WizardTest::ClickCell(const std::string& title, int32 column)
{
    const int32 index = RowOf(title);
    ASSERT_GE(index, 0) << title;
    // Open the collapsed folders above the row, the outermost first.
    for (;;) {
        // Each round opens one folder and looks again, because an inner folder shows no expander
        // until the outer one is open. The index stays valid, as it counts collapsed rows too.
        std::string collapsed;
        WithWindow([&](Win_Bookmarks* window) {
            BookmarkCLV* list = wizard_views(window).bookmarkList;
            // Walks up from parent to parent, and each collapsed one overwrites the last, which
            // leaves the outermost. For a row at level 2 in B, itself in A, both collapsed: the
            // first round opens A, the second B, and the third finds nothing.
            uint32 level = list->FullListItemAt(index)->OutlineLevel();
            for (int32 j = index - 1; j >= 0 && level > 0; j--) {
                CLVListItem* above = list->FullListItemAt(j);
                if (above->OutlineLevel() < level && above->IsSuperItem()) {
                    level = above->OutlineLevel();
                    if (!list->IsExpanded(j))
                        collapsed = static_cast<BookmarkItem*>(above)->Title();
                }
            }
        });
        if (collapsed.empty())
            break;
        ClickExpander(collapsed);
    }
    BookmarkCLV* list = nullptr;
    BRect cell;
    WithWindow([&](Win_Bookmarks* window) {
        list = wizard_views(window).bookmarkList;
        cell = list->FullListItemAt(index)->ItemColumnFrame(column, list);
    });
    ASSERT_TRUE(cell.IsValid()) << title << " is not shown";
    HeadlessWindowSystem::Click(
        list, BPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
}

void WizardTest::PressKey(const char* bytes)
{
    BookmarkCLV* list = nullptr;
    WithWindow([&](Win_Bookmarks* window) { list = wizard_views(window).bookmarkList; });
    HeadlessWindowSystem::Type(list, bytes);
}

// Scratch stores ---------------------------------------------------------------

namespace {

std::string Attribute(BNode& node, const char* name)
{
    char value[1024] = {};
    // One byte is kept back for the terminator, so at most 1023 are read. Cutting at the first
    // zero makes a value stored with its terminator read the same as one without.
    const ssize_t length = node.ReadAttr(name, B_STRING_TYPE, 0, value, sizeof(value) - 1);
    return length < 0 ? "<none>" : std::string(value, strnlen(value, static_cast<size_t>(length)));
}

std::string UrlLine(const std::string& path)
{
    const std::string text = read_file(path);
    const size_t start = text.find("URL=");
    if (start == std::string::npos)
        return "<no URL line>";
    // The line ends at a tab, a line break or the end of the file: "URL=x\r\n" gives "URL=x".
    const size_t end = text.find_first_of("\t\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::string DefaultLocation(int32 browser)
{
    // An unknown browser gives an empty path.
    const Store* store = find_store(browser);
    return store != nullptr ? store_candidate(*store, 0) : std::string();
}

std::vector<std::string> DescribeTree(const std::string& root)
{
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        // Three kinds of line: a folder, a Favorites file with its URL line, and any other file
        // with its title and URL attributes.
        if (entry.is_directory()) {
            lines.push_back("D " + relative);
        } else if (relative.size() > 4 && relative.ends_with(".url")) {
            lines.push_back("F " + relative + " | " + UrlLine(entry.path().string()));
        } else {
            BNode node(entry.path().c_str());
            lines.push_back("F " + relative + " | title=" + Attribute(node, "META:title")
                + " url=" + Attribute(node, "META:url"));
        }
    }
    // Directory iteration has no fixed order, so the lines are sorted to compare equal for equal
    // trees; folders come before files, as D sorts before F.
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace gftest
