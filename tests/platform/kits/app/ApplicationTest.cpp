// The application: quit requests, with and without Run.
#include <gtest/gtest.h>

#include <Application.h>
#include <Message.h>

#include <atomic>
#include <thread>

namespace {

// Quit requests are sent to an application by posting and through its messenger. Without Run they
// stay in the queue; with Run, each reaches QuitRequested on the application's thread, and only a
// true answer ends the loop and lets Run return.
constexpr const char* kSignature = "application/x-vnd.test-kits";

TEST(Application, AQuitRequestPostedWithoutRunWaitsInTheQueue)
{
    BApplication app(kSignature);
    EXPECT_EQ(be_app, &app);
    be_app->PostMessage(B_QUIT_REQUESTED);
    be_app_messenger.SendMessage(B_QUIT_REQUESTED);
    EXPECT_NE(app.MessageQueue()->FindMessage(B_QUIT_REQUESTED, 1), nullptr);
    // Indices start at 0, so finding index 1 but not index 2 shows that exactly two requests wait.
    EXPECT_EQ(app.MessageQueue()->FindMessage(B_QUIT_REQUESTED, 2), nullptr);
}

class CountingApp : public BApplication {
public:
    CountingApp() : BApplication(kSignature) { }
    bool QuitRequested() override
    {
        ++asked;
        thread = find_thread(nullptr);
        return asked >= 2;  // refuses the first time
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'ping')
            be_app->PostMessage(B_QUIT_REQUESTED);
    }
    std::atomic<int> asked { 0 };
    std::atomic<thread_id> thread { -1 };
};

TEST(Application, RunEndsOnceQuitRequestedAgreesAndThenMessengersFail)
{
    CountingApp app;
    // Each ping leads to one quit request, so two are needed: the first is refused and the second
    // ends Run.
    std::thread poster([] {
        be_app_messenger.SendMessage('ping');  // refused
        be_app_messenger.SendMessage('ping');  // agreed
    });
    thread_id appThread = app.Run();
    poster.join();
    EXPECT_EQ(app.asked, 2);
    EXPECT_EQ(app.thread, appThread);
    EXPECT_NE(appThread, find_thread(nullptr));
    EXPECT_NE(app.PostMessage('late'), B_OK);
}

}  // namespace
