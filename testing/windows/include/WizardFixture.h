#pragma once
// The real application and window on the headless window system: the
// application's loop runs in a thread of the test, alerts and file panels are
// answered by scripts, and the test waits until every posted message is handled.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <App_Bookmarks.h>
#include <HeadlessWindowSystem.h>
#include <Win_Bookmarks.h>

#include "ScriptedAlerts.h"
#include <ScratchTree.h>
#include <TestFiles.h>

class BView;
class BookmarkItem;
struct Bookmark;

namespace gftest {

// The application with a way to tell when its queue has run dry, and a look
// at its wizard state (taken under its lock).
class TestApp : public App_Bookmarks {
public:
    void MessageReceived(BMessage* message) override;
    // Posts a marker behind everything queued and waits until it is handled
    // with nothing queued after it. False on timeout.
    bool WaitIdle(std::chrono::seconds timeout = std::chrono::seconds(20));

    int32 Step();
    bool SourceChosen();
    bool DestinationChosen();
    int32 ImportChoice();
    int32 ExportChoice();
    // Browser codes the radio groups cannot offer (3, Opera), as if taken at step 1.
    void ForceChoices(int32 importCode, int32 exportCode);

private:
    std::mutex fMutex;
    std::condition_variable fIdle;
    uint64 fIdleSeen = 0;
};

// What one row and its record show.
struct RowState {
    std::string title;
    bool checked;    // the row
    bool selected;   // its record
    bool tickShown;  // the row shows the tick icon
};

class WizardTest : public ScratchTree {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the application (made with the current scripts).
    void Start();
    // Quits it through the quit button's message and waits until it is gone.
    void Stop();
    // True once the application's loop has ended by itself (waits up to 20 s).
    bool WaitForEnd();
    // Posts and waits until the application is idle again.
    void Send(uint32 what);
    void Send(BMessage* message);
    // Runs f on the wizard window with its lock held; false if it is gone.
    bool WithWindow(const std::function<void(Win_Bookmarks*)>& f);

    // The path the next file panel answers with; "" leaves it open, kCancelPanel closes it.
    static constexpr const char* kCancelPanel = "<cancel>";
    std::string panelAnswer;
    // Opens the source (or destination) panel and chooses path in it.
    void ChooseSource(const std::string& path);
    void ChooseDestination(const std::string& path);
    // What the alerts are answered with (by default the last button); the
    // window system keeps its own record of them.
    ScriptedAlerts alerts;

    // Selection list helpers (window thread, through real clicks).
    int32 RowOf(const std::string& title);
    std::vector<RowState> Rows();
    // Expands the folders above the row so it shows, then clicks a cell of it.
    void ClickCell(const std::string& title, int32 column);
    void ClickExpander(const std::string& title);
    void PressKey(const char* bytes);

    // Goes through steps 0 to 2 with the given browsers and locations.
    void ImportFrom(int32 importBrowser, const std::string& source, int32 exportBrowser,
        const std::string& destination);
    void ChooseBrowsers(int32 importBrowser, int32 exportBrowser);

    HeadlessWindowSystem* system = nullptr;
    TestApp* app = nullptr;
    std::thread runner;
    std::atomic<bool> ended { false };
};

// Scratch stores ---------------------------------------------------------------

// The first default location of a store in the table of stores: the place
// the wizard looks for first, or the hint it shows.
std::string DefaultLocation(int32 browser);

// Every entry below root, sorted, one line each: "D path" for a folder,
// "F path | what it holds" for a file (a Favorites file's URL line, or a
// NetPositive file's title and URL attributes).
std::vector<std::string> DescribeTree(const std::string& root);

}  // namespace gftest
