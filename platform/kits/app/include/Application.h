#pragma once
// The application: a looper whose messages are handled in a thread of its own.
// Run() starts that thread and drives the window system on the calling (main)
// thread until the application has quit and its windows are gone.
//
// B_QUIT_REQUESTED asks QuitRequested(), which by default asks every window in
// turn and closes those that agree; if all agree the loop ends.
//
// Tests that never call Run() can still see what reaches the application: the
// posted messages wait in MessageQueue() (for instance
// be_app->MessageQueue()->FindMessage(B_QUIT_REQUESTED)). With Run(), a
// subclass overriding QuitRequested() or MessageReceived() sees them on the
// application's thread; with no window system installed Run() then needs no
// display at all.

#include <string>

#include "AppDefs.h"
#include "Looper.h"
#include "Messenger.h"

class BApplication : public BLooper {
public:
    explicit BApplication(const char* signature);
    ~BApplication() override;

    // Blocks until the application has quit; returns the application thread's id.
    thread_id Run() override;
    // Ends the loop (after the message in hand when called on the application's
    // thread). Unlike other loopers the application is not deleted.
    void Quit() override;
    bool QuitRequested() override;
    // Called on the application's thread before the first message.
    virtual void ReadyToRun();

    const char* Signature() const { return fSignature.c_str(); }
    int32 CountWindows() const;

protected:
    void LoopStarted() override;
    void LoopEnded() override;

private:
    std::string fSignature;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;
