// Windows on the headless window system: their thread, their lock, input,
// drawing state, and how they close.
#include <gtest/gtest.h>

#include <Application.h>
#include <Control.h>
#include <HeadlessWindowSystem.h>
#include <Message.h>
#include <OS.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>

#include <atomic>
#include <thread>
#include <vector>

#include "MessageRecorder.h"

namespace {

using Inbox = gftest::MessageRecorder;

// Passes what it receives to an inbox owned by the test, so the test thread can check what the
// window thread saw. Both pointers are borrowed: the inbox and the counter must outlive the
// window.
class TestWindow : public BWindow {
public:
    explicit TestWindow(Inbox* inbox, std::atomic<int>* destroyed = nullptr)
        : BWindow(BRect(100, 100, 419, 339), "Test", B_TITLED_WINDOW, 0)
        , fInbox(inbox)
        , fDestroyed(destroyed)
    {
    }
    // The counter is atomic because the test polls it from a different thread than the one that
    // deletes the window.
    ~TestWindow() override
    {
        if (fDestroyed != nullptr)
            ++*fDestroyed;
    }
    void MessageReceived(BMessage* message) override
    {
        // Recording comes before the sleep, so a test that waits for 'slow' wakes while the
        // handler still has most of its 100 ms to go. IsLocked() is asked here, on the handling
        // thread, because the answer depends on who asks.
        fInbox->Record(message, IsLocked());
        if (message->what == 'slow')
            snooze(100000);
    }

private:
    Inbox* fInbox;
    std::atomic<int>* fDestroyed;
};

class HeadlessWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = &use_headless_window_system();
        system->ClearRecords();
    }
    HeadlessWindowSystem* system = nullptr;
};

TEST_F(HeadlessWindow, HandlesMessagesOnItsOwnThreadLockedAndInOrderOnceShown)
{
    Inbox inbox;
    auto* window = new TestWindow(&inbox);
    window->PostMessage('erly');  // waits for Show
    window->Show();
    // The poster is joined before the inbox is read, so 'late' is certainly posted after 'erly'
    // and the expected order is fixed.
    std::thread poster([window] { window->PostMessage('late'); });
    poster.join();
    auto seen = inbox.WaitFor(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].what, uint32('erly'));
    EXPECT_EQ(seen[1].what, uint32('late'));
    EXPECT_EQ(seen[0].thread, seen[1].thread);
    // find_thread(nullptr) gives the calling thread, here the test's own.
    EXPECT_NE(seen[0].thread, find_thread(nullptr));
    EXPECT_TRUE(seen[0].locked && seen[1].locked);
    // Quit() must be called with the lock held. It takes the window away, so no Unlock() follows
    // and the pointer is not used again.
    ASSERT_TRUE(window->Lock());
    window->Quit();
}

TEST_F(HeadlessWindow, AnotherThreadWaitsForTheLockWhileAMessageIsHandledAndTheLockNests)
{
    Inbox inbox;
    auto* window = new TestWindow(&inbox);
    window->Show();
    window->PostMessage('slow');
    // The handler has seen it and now sleeps 100 ms, holding the lock.
    ASSERT_EQ(inbox.WaitFor(1).size(), 1u);
    bigtime_t start = system_time();
    ASSERT_TRUE(window->Lock());
    // Times are in microseconds. The handler sleeps 100 ms and 20 ms of waiting is enough to pass,
    // so this thread may wake up to 80 ms late without failing the test.
    EXPECT_GT(system_time() - start, 20000) << "got the lock while the message was handled";
    ASSERT_TRUE(window->Lock());
    // The same thread locked twice, so the count is 2. One Unlock() brings it to 1, and the window
    // is still locked.
    EXPECT_EQ(window->CountLocks(), 2);
    window->Unlock();
    EXPECT_TRUE(window->IsLocked());
    // While we hold it, the window thread cannot handle the next message.
    window->PostMessage('next');
    // Gives the window thread 50 ms in which it would handle 'next' if the lock did not hold it
    // back. The inbox must still have 'slow' alone.
    snooze(50000);
    EXPECT_EQ(inbox.WaitFor(1).size(), 1u);
    // Balances the first Lock(). Only now is the window free and 'next' can be handled.
    window->Unlock();
    EXPECT_EQ(inbox.WaitFor(2).size(), 2u);
    ASSERT_TRUE(window->Lock());
    window->Quit();
}

TEST_F(HeadlessWindow, AClickInvokesAControlsMessageToItsTargetAndTabMovesTheFocus)
{
    Inbox inbox;
    // The target is a second window, so the control's message has to leave the window that the
    // control sits in.
    auto* target = new TestWindow(&inbox);
    target->Show();
    auto* window = new TestWindow(&inbox);
    // The control takes over the BMessage, and the window takes over the control once it is added,
    // so the test deletes neither. B_NAVIGABLE is what lets Tab reach it.
    auto* first = new BControl(BRect(0, 0, 50, 20), "first", "First", new BMessage('frst'),
        B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
    auto* second = new BControl(BRect(0, 30, 50, 50), "second", "Second", new BMessage('scnd'),
        B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
    window->AddChild(first);
    window->AddChild(second);
    first->SetTarget(target);
    second->SetTarget(target);
    window->Show();

    HeadlessWindowSystem::Click(second, BPoint(5, 5));
    ASSERT_EQ(inbox.WaitFor(1).size(), 1u);
    EXPECT_EQ(inbox.WaitFor(1)[0].what, uint32('scnd'));

    ASSERT_TRUE(window->Lock());
    second->SetEnabled(false);
    window->Unlock();
    // A click on the disabled control must send nothing, yet it still moves the focus there. That
    // gives the Tab below a known starting point.
    HeadlessWindowSystem::Click(second, BPoint(5, 5));
    ASSERT_TRUE(window->Lock());
    EXPECT_TRUE(second->IsFocus()) << "a click on a navigable view focuses it";
    window->Unlock();
    HeadlessWindowSystem::TypeToFocus(window, "\t");  // wraps around to the first
    // A space invokes the control that has the focus.
    HeadlessWindowSystem::TypeToFocus(window, " ");
    // The first click gave 'scnd' and the space gives 'frst'. Had the disabled control answered
    // its click, a second 'scnd' would stand at index 1 instead.
    auto seen = inbox.WaitFor(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].what, uint32('frst')) << "a disabled control was invoked";

    ASSERT_TRUE(window->Lock());
    window->Quit();
    ASSERT_TRUE(target->Lock());
    target->Quit();
}

TEST_F(HeadlessWindow, ViewsKeepTheirStateAndWhatWasDrawnUntilInvalidated)
{
    Inbox inbox;
    auto* window = new TestWindow(&inbox);
    auto* control = new BTextControl(BRect(10, 10, 200, 30), "source", "Source", "", nullptr);
    auto* label = new BStringView(BRect(10, 40, 200, 60), "label", "Ready.");
    auto* bar = new BView(BRect(0, 70, 100, 84), "busybar", B_FOLLOW_NONE, B_WILL_DRAW);
    window->AddChild(control);
    window->AddChild(label);
    window->AddChild(bar);
    window->Show();

    // The editable field inside a BTextControl is its first child. Its own pointer is needed
    // because MakeEditable() and Type() work on the text view.
    auto* text = dynamic_cast<BTextView*>(control->ChildAt(0));
    ASSERT_NE(text, nullptr);
    // The changes come from a thread that is neither the test's nor the window's: holding the lock
    // is all it takes to touch the views.
    std::thread other([&] {
        ASSERT_TRUE(window->Lock());
        text->MakeEditable(false);
        control->SetText("/home/me/Bookmarks");
        label->SetText("Importing...");
        const pattern stripes = { { 0x0f, 0x1e, 0x3c, 0x78, 0xf0, 0xe1, 0xc3, 0x87 } };
        bar->SetHighColor(220, 220, 220);
        bar->SetLowColor(0, 0, 255);
        bar->FillRect(bar->Bounds(), stripes);
        window->Unlock();
    });
    other.join();
    ASSERT_TRUE(window->Lock());
    EXPECT_STREQ(control->Text(), "/home/me/Bookmarks");
    EXPECT_STREQ(label->Text(), "Importing...");
    // One FillRect() makes one entry, and the colour calls before it add none. The entry carries
    // the pattern and the low colour in force when it was drawn.
    ASSERT_EQ(bar->DisplayList().size(), 1u);
    EXPECT_EQ(bar->DisplayList()[0].fill.data[0], 0x0f);
    EXPECT_EQ(bar->DisplayList()[0].low, make_color(0, 0, 255));
    // The list is checked before the lock is released, so nothing can be drawn in between.
    bar->Invalidate();
    EXPECT_TRUE(bar->DisplayList().empty());
    window->Unlock();

    // Typing into the read-only field changes nothing; into an editable one it does.
    HeadlessWindowSystem::Type(text, "x");
    ASSERT_TRUE(window->Lock());
    EXPECT_STREQ(control->Text(), "/home/me/Bookmarks");
    text->MakeEditable(true);
    window->Unlock();
    HeadlessWindowSystem::Type(text, "x");
    ASSERT_TRUE(window->Lock());
    // The typed letter lands behind the text that SetText() put in.
    EXPECT_STREQ(control->Text(), "/home/me/Bookmarksx");
    window->Quit();
}

TEST_F(HeadlessWindow, QuitFromAnotherThreadDeletesTheWindowOnItsThreadAndMessengersFail)
{
    Inbox inbox;
    std::atomic<int> destroyed { 0 };
    auto* window = new TestWindow(&inbox, &destroyed);
    window->Show();
    BMessenger messenger(window);
    ASSERT_TRUE(messenger.IsValid());
    ASSERT_TRUE(window->Lock());
    window->Quit();
    // Quit() may return before the window is gone, so this polls for up to about a second, 1000
    // rounds of 1 ms.
    for (int i = 0; i < 1000 && destroyed == 0; ++i)
        snooze(1000);
    EXPECT_EQ(destroyed, 1);
    // The window pointer is dead by now. The messenger can still be asked, and it must report its
    // target as lost.
    EXPECT_FALSE(messenger.IsValid());
    EXPECT_NE(messenger.SendMessage('gone'), B_OK);
    // The destructor's count can go up while the window's thread is still winding down, so the
    // threads are joined before they are counted.
    system->JoinClosedWindowThreads();
    EXPECT_EQ(system->CountWindowThreads(), 0);
}

}  // namespace
