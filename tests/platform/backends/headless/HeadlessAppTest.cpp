// A whole application on the headless window system: quitting through the
// windows, alerts that block only their caller, file panels, and no thread
// left behind once Run has returned.
#include <gtest/gtest.h>

#include <Alert.h>
#include <Application.h>
#include <Entry.h>
#include <FilePanel.h>
#include <HeadlessWindowSystem.h>
#include <Message.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ThreadCount.h"

namespace {

constexpr const char* kSignature = "application/x-vnd.test-kits-headless";

// With forward, like the wizard's window: agreeing to close asks the
// application to quit. It refuses the first `refusals` requests.
class QuitForwardingWindow : public BWindow {
public:
    // The counter belongs to the caller and has to outlive the window, which adds to it at each
    // request.
    QuitForwardingWindow(
        const char* title, int refusals, std::atomic<int>* asked, bool forward = true)
        : BWindow(BRect(10, 10, 200, 200), title, B_TITLED_WINDOW, 0)
        , fRefusals(refusals)
        , fAsked(asked)
        , fForward(forward)
    {
    }
    // Counts the request before deciding, so refused ones count too. With refusals at 1 the first
    // call lowers it to 0 and returns false; the second returns true and, with forward set, posts
    // the quit request to the application.
    bool QuitRequested() override
    {
        ++*fAsked;
        if (fRefusals > 0) {
            --fRefusals;
            return false;
        }
        if (fForward)
            be_app->PostMessage(B_QUIT_REQUESTED);
        return true;
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'ping')
            ++pings;
        else
            BWindow::MessageReceived(message);
    }
    // Raised in the window's message handler and polled from a test's helper thread, hence atomic.
    std::atomic<int> pings { 0 };

private:
    int fRefusals;
    std::atomic<int>* fAsked;
    bool fForward;
};

class HeadlessApp : public ::testing::Test {
protected:
    // Starts from empty records and no scripts, so that counts of alerts and panels belong to this
    // test alone. The thread baseline is taken last, before the test body creates an application
    // or window whose threads would be counted in it.
    void SetUp() override
    {
        system = &use_headless_window_system();
        system->ClearRecords();
        system->SetAlertScript(nullptr);
        system->SetPanelScript(nullptr);
        baseline = thread_baseline();
    }
    // A script may capture locals of the test body by reference, as the alert test's does, so it
    // must not stay installed once the body has returned.
    void TearDown() override
    {
        system->SetAlertScript(nullptr);
        system->SetPanelScript(nullptr);
    }
    HeadlessWindowSystem* system = nullptr;
    int baseline = 0;
};

// The first window agrees at once without forwarding; the second refuses once and forwards later.
// The first is therefore asked once and the second twice: by the application's quit request, then
// by its own close box.
TEST_F(HeadlessApp, AQuitRequestAsksEveryWindowAndRunReturnsOnceAllAgreedAndAreGone)
{
    std::atomic<int> askedFirst { 0 }, askedSecond { 0 };
    BApplication app(kSignature);
    auto* first = new QuitForwardingWindow("first", 0, &askedFirst, false);
    auto* second = new QuitForwardingWindow("second", 1, &askedSecond);  // refuses once
    first->Show();
    second->Show();
    EXPECT_EQ(app.CountWindows(), 2);

    std::thread quitter([&] {
        be_app_messenger.SendMessage(B_QUIT_REQUESTED);
        // The first agreed and went; the second refused and stays, and so
        // does the application.
        for (int i = 0; i < 1000 && askedSecond == 0; ++i)
            snooze(1000);
        // The counter goes up before the window returns its refusal, so seeing it change is not
        // enough. These 20 milliseconds give the refusal time to reach the application and the
        // first window time to go.
        snooze(20000);
        BMessenger stillThere(second);
        EXPECT_TRUE(stillThere.IsValid());
        EXPECT_EQ(app.CountWindows(), 1);
        EXPECT_EQ(be_app_messenger.SendMessage('aliv'), B_OK);
        // The second request finds no refusals left: the window returns true and posts
        // B_QUIT_REQUESTED, which lets Run return on the main thread.
        HeadlessWindowSystem::PressClose(second);  // agrees now, and asks the application
    });
    app.Run();
    // Joined before the counters are compared and the threads counted, since the helper would
    // itself count as a thread left running.
    quitter.join();
    EXPECT_EQ(askedSecond, 2);
    EXPECT_EQ(askedFirst, 1);
    EXPECT_EQ(app.CountWindows(), 0);
    EXPECT_EQ(system->CountWindowThreads(), 0);
    EXPECT_EQ(settled_thread_count(baseline), baseline)
        << "Run returned with threads still running";
}

// An application whose thread shows an alert when asked.
class AlertingApp : public BApplication {
public:
    AlertingApp() : BApplication(kSignature) { }
    void MessageReceived(BMessage* message) override
    {
        if (message->what != 'alrt')
            return;
        // Go waits for the answer and returns the index of the button, 0 for "Quit" and 1 for
        // "Oops!". The alert is not deleted here because Go disposes of it.
        auto* alert = new BAlert("ERROR", "Could not read /nowhere", "Quit", "Oops!", nullptr,
            B_WIDTH_AS_USUAL, B_EVEN_SPACING, B_STOP_ALERT);
        answer = alert->Go();
        if (answer == 0)
            PostMessage(B_QUIT_REQUESTED);
    }
    // Button indexes start at 0, so -1 means that Go has not returned yet.
    std::atomic<int32> answer { -1 };
};

// The script holds back its answer until the helper thread sets release. In that span the helper
// shows that the window still handles messages and can be locked, then lets the answer 0 through,
// which makes the application quit.
TEST_F(HeadlessApp, AnAlertBlocksOnlyItsCallerWhileTheWindowGoesOnAndIsSeenByTheScript)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    // Runs while the application thread waits in Go. It uses the mutex, condition and flag of this
    // test by reference, so they are declared before it is set.
    system->SetAlertScript([&](const AlertRequest&) -> int32 {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
        return 0;  // "Quit"
    });
    AlertingApp app;
    std::atomic<int> asked { 0 };
    auto* window = new QuitForwardingWindow("main", 0, &asked);
    window->Show();

    std::thread user([&] {
        be_app->PostMessage('alrt');
        ASSERT_TRUE(system->WaitForAlerts(1, 5000000));
        // The application thread is waiting in Go; the window is not.
        window->PostMessage('ping');
        for (int i = 0; i < 1000 && window->pings == 0; ++i)
            snooze(1000);
        EXPECT_EQ(window->pings, 1);
        // The timeout, one second in microseconds, turns a lock that is never released into a
        // failed check instead of a hang.
        EXPECT_EQ(window->LockWithTimeout(1000000), B_OK) << "Go holds the window's lock";
        window->Unlock();
        // Still the initial value, which shows that Go was waiting during both checks above.
        EXPECT_EQ(app.answer, -1);
        {
            // The flag changes under the mutex, so the script cannot test it, miss the change and
            // then sleep through the notification.
            std::lock_guard lock(mutex);
            release = true;
        }
        changed.notify_all();
    });
    app.Run();  // the "Quit" answer ends it
    user.join();
    EXPECT_EQ(app.answer, 0);
    auto alerts = system->Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "ERROR");
    EXPECT_EQ(alerts[0].text, "Could not read /nowhere");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "Quit", "Oops!" }));
    EXPECT_EQ(alerts[0].type, B_STOP_ALERT);
    EXPECT_EQ(settled_thread_count(baseline), baseline);
}

// Collects what a file panel sends.
class PanelTarget : public BLooper {
public:
    PanelTarget() : BLooper("panel target") { }
    // Stores a copy, because the looper deletes the message it dispatched once the handler
    // returns.
    void MessageReceived(BMessage* message) override
    {
        std::lock_guard lock(fMutex);
        fMessages.push_back(*message);
        fChanged.notify_all();
    }
    // Gives the message at a position counted from 0 since the looper started; messages are kept,
    // not taken out. After five seconds without it the result is an empty message with what set to
    // 0, so the caller's comparison fails instead of the test hanging.
    BMessage WaitForMessage(size_t index)
    {
        std::unique_lock lock(fMutex);
        fChanged.wait_for(lock, std::chrono::seconds(5), [&] { return fMessages.size() > index; });
        return fMessages.size() > index ? fMessages[index] : BMessage(0);
    }

private:
    // Guards fMessages between the looper's thread, which appends, and the test thread, which
    // waits and reads.
    std::mutex fMutex;
    std::condition_variable fChanged;
    std::vector<BMessage> fMessages;
};

TEST_F(HeadlessApp, AFilePanelAsksForItsKindAndFolderAndSendsTheChoiceOrACancel)
{
    auto* target = new PanelTarget;
    target->Run();
    BMessenger messenger(target);
    BMessage request('FBsr');
    // The node flavour asks for folders, the false after it for a single choice, and the request
    // is the message the target is to receive. These come back below as directories, multiple and
    // the 'FBsr' code.
    BFilePanel panel(B_OPEN_PANEL, &messenger, nullptr, B_DIRECTORY_NODE, false, &request);
    panel.SetPanelDirectory("/usr/share");

    system->SetPanelScript(
        [](const FilePanelRequest& asked) { file_panel_choose(asked.id, "/usr/share/doc"); });
    panel.Show();
    BMessage chosen = target->WaitForMessage(0);
    EXPECT_EQ(chosen.what, uint32('FBsr'));
    entry_ref ref;
    ASSERT_EQ(chosen.FindRef("refs", &ref), B_OK);
    EXPECT_STREQ(ref.path(), "/usr/share/doc");
    EXPECT_FALSE(panel.IsShowing()) << "a panel that hides when done stayed open";
    auto panels = system->Panels();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_TRUE(panels[0].directories);
    EXPECT_FALSE(panels[0].multiple);
    EXPECT_EQ(panels[0].directory, "/usr/share");
    EXPECT_TRUE(panels[0].filters.empty());
    EXPECT_TRUE(panels[0].makesFolders);

    // What it offers and allows goes with the next showing.
    panel.SetFilters({ "Bookmark files (*.html *.htm)" });
    panel.SetMakesFolders(false);
    // Replaces the choosing script before the panel is shown again, so the second showing ends in
    // a cancel.
    system->SetPanelScript([](const FilePanelRequest& asked) { file_panel_cancel(asked.id); });
    panel.Show();
    BMessage cancelled = target->WaitForMessage(1);
    EXPECT_EQ(cancelled.what, uint32(B_CANCEL));
    // A cancel arrives under B_CANCEL, with the code of the original request in old_what, so a
    // target serving several panels can tell which one was cancelled.
    int32 oldWhat = 0;
    EXPECT_EQ(cancelled.FindInt32("old_what", &oldWhat), B_OK);
    EXPECT_EQ(uint32(oldWhat), uint32('FBsr'));
    EXPECT_FALSE(cancelled.HasField("refs"));
    panels = system->Panels();
    // The records build up over both showings: index 0 is still the first request and index 1 the
    // one with the filter.
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[1].filters, (std::vector<std::string> { "Bookmark files (*.html *.htm)" }));
    EXPECT_FALSE(panels[1].makesFolders);

    // Quit needs the looper's lock, and it ends the thread and deletes the looper, so neither
    // Unlock nor delete follows.
    target->Lock();
    target->Quit();
}

}  // namespace
