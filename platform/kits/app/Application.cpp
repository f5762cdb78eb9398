/*
 * Runs the application's looper on a spawned thread, while the thread that called Run serves the
 * installed event loop, if there is one. When the looper ends, it closes the remaining windows,
 * waits until they are gone and then stops the event loop, which lets Run go on to join the
 * looper's thread.
 */
#include "Application.h"

#include <Errors.h>

#include <atomic>

#include "LooperRoster.h"
#include "Message.h"
#include <EventLoop.h>

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace {
std::atomic<EventLoop*> sEventLoop { nullptr };

}  // namespace

EventLoop* set_event_loop(EventLoop* loop)
{
    return sEventLoop.exchange(loop);
}
EventLoop* installed_event_loop()
{
    return sEventLoop.load();
}

BApplication::BApplication(const char* signature)
    : BLooper(signature), fSignature(signature != nullptr ? signature : "")
{
    be_app = this;
    be_app_messenger = BMessenger(nullptr, this);
}

BApplication::~BApplication()
{
    if (be_app == this) {
        be_app = nullptr;
        be_app_messenger = BMessenger();
    }
}

thread_id BApplication::Run()
{
    thread_id thread = BLooper::Run();
    if (thread < 0)
        return thread;
    if (EventLoop* loop = installed_event_loop())
        loop->RunEventLoop();
    JoinThread();
    return thread;
}

void BApplication::ReadyToRun() { }

void BApplication::LoopStarted()
{
    // No message is being dispatched yet, so the lock that handlers normally run under has to be
    // taken here.
    Lock();
    ReadyToRun();
    Unlock();
}

// Unlike BLooper::Quit this neither joins nor deletes: Run still needs the object for its join. On
// the looper's own thread the lock stays held until DispatchNextMessage releases it.
void BApplication::Quit()
{
    SetQuitting();
    if (Thread() != find_thread(nullptr))
        UnlockFully();
}

bool BApplication::QuitRequested()
{
    for (int32 token : gf::roster_window_tokens()) {
        BLooper* window = gf::roster_lock(token);
        if (window == nullptr)
            continue;
        // The first refusal ends the round; windows asked earlier have already been told to quit
        // and are not brought back.
        if (!window->QuitRequested()) {
            window->Unlock();
            return false;
        }
        window->Quit();  // releases the lock; the window goes away on its own thread
    }
    return true;
}

int32 BApplication::CountWindows() const
{
    return gf::roster_count_windows();
}

void BApplication::LoopEnded()
{
    // Whatever window is left now closes without being asked.
    for (int32 token : gf::roster_window_tokens()) {
        if (BLooper* window = gf::roster_lock(token))
            window->Quit();
    }
    gf::roster_wait_for_no_windows();
    if (EventLoop* loop = installed_event_loop())
        loop->StopEventLoop();
}
