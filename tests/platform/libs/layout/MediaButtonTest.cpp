// The media buttons on the headless window system: a click posts the button's
// message to its target; disabled buttons post nothing.
#include <HGroup.h>
#include <HeadlessWindowSystem.h>
#include <MWindow.h>
#include <MediaButtons.h>
#include <Message.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Keeps the code of each message the window gets, in order of arrival. MessageReceived runs on the
// window's own thread once the window is shown, while the test reads from another, so fLock guards
// fCodes and Codes hands out a copy.
class RecordingWindow : public MWindow {
public:
    RecordingWindow() : MWindow(BRect(0, 0, 299, 99), "Buttons", B_TITLED_WINDOW, 0) { }
    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> guard(fLock);
        fCodes.push_back(message->what);
    }
    std::vector<uint32> Codes()
    {
        std::lock_guard<std::mutex> guard(fLock);
        return fCodes;
    }
    // Polls up to 500 times, 2 ms apart, so a missing message costs about a second and gives
    // false. More codes than asked for also give true, so callers compare the list or its size
    // afterwards.
    bool WaitForCodes(size_t count)
    {
        for (int i = 0; i < 500 && Codes().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return Codes().size() >= count;
    }

private:
    std::mutex fLock;
    std::vector<uint32> fCodes;
};

}  // namespace

TEST(MediaButtons, ClicksPostTheDefaultOrTheGivenMessageToTheTarget)
{
    use_headless_window_system();
    auto* window = new RecordingWindow;
    auto* rewind = new MRew(window);
    auto* forward = new MFFWD(window);
    auto* stop = new MStop(window);
    auto* eject = new MEject(window);
    auto* other = new MEject(window);
    window->AddChild(new HGroup(rewind, forward, stop, eject, other, nullptr));
    window->LayoutContent();
    other->SetMessage(new BMessage('FBsr'));
    window->Show();

    for (BView* button : { static_cast<BView*>(rewind), static_cast<BView*>(forward),
             static_cast<BView*>(stop), static_cast<BView*>(eject), static_cast<BView*>(other) })
        HeadlessWindowSystem::Click(button, BPoint(5, 5));
    // Five clicks, four messages. The silent eject button is clicked before the one with 'FBsr',
    // so a stray message from it would stand ahead of 'FBsr' in the list.
    ASSERT_TRUE(window->WaitForCodes(4));
    // The eject button without a message of its own posts nothing.
    EXPECT_EQ(window->Codes(), (std::vector<uint32> { MSG_RWD, MSG_FWD, MSG_STP, 'FBsr' }));
    EXPECT_EQ(MSG_RWD, static_cast<uint32>('!rwd'));
    EXPECT_EQ(MSG_FWD, static_cast<uint32>('!fwd'));
    EXPECT_EQ(MSG_STP, static_cast<uint32>('!stp'));

    ASSERT_TRUE(window->Lock());
    rewind->SetEnabled(false);
    window->Unlock();
    // The disabled button is clicked first: a message from it would come before the fifth code
    // awaited here and spoil the checks below.
    HeadlessWindowSystem::Click(rewind, BPoint(5, 5));
    HeadlessWindowSystem::Click(forward, BPoint(5, 5));
    ASSERT_TRUE(window->WaitForCodes(5));
    EXPECT_EQ(window->Codes().back(), MSG_FWD);
    EXPECT_EQ(window->Codes().size(), 5u);

    ASSERT_TRUE(window->Lock());
    window->Quit();
}
