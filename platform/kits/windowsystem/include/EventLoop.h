#pragma once
// The window system's event loop, as BApplication::Run drives it on the main
// thread. The interface kit's backends install one; with none installed, Run
// just waits for the application to quit.

class EventLoop {
public:
    virtual ~EventLoop() = default;
    // Runs until StopEventLoop(); returns at once if it was already called.
    virtual void RunEventLoop() = 0;
    // Callable from any thread, before or during RunEventLoop().
    virtual void StopEventLoop() = 0;
};

// Installs the loop used by later Run() calls; returns the one it replaces.
EventLoop* set_event_loop(EventLoop* loop);
EventLoop* installed_event_loop();
