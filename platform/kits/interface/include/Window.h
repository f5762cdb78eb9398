#pragma once
// A window: a looper whose messages, input and drawing are handled on the
// window system's thread (Qt's GUI thread, or a thread of the window's own in
// the headless backend). That thread holds the window's lock while it does
// anything for the window; every other thread locks the window before it
// touches the window or its views.
//
// The window starts being served at its first Show(); messages posted before
// wait. Quit() (or an agreeing QuitRequested) closes it: it is deleted on its
// own thread, after which messengers to it fail. Quit() called from another
// thread returns once the window is gone.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <Looper.h>

#include "InterfaceDefs.h"

class BView;
class BMessage;

class BWindow : public BLooper {
public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags,
        uint32 workspace = B_CURRENT_WORKSPACE);
    // Deletes the views. Use Quit() rather than delete.
    ~BWindow() override;

    void Show();
    void Hide();
    bool IsHidden() const { return fHidden; }

    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    BView* ChildAt(int32 index) const;
    int32 CountChildren() const;
    BView* FindView(const char* name) const;
    BView* CurrentFocus() const { return fFocus; }

    // Bounds are (0, 0) to (width, height); Frame is on the screen.
    BRect Bounds() const;
    BRect Frame() const { return fFrame; }
    void MoveTo(BPoint where);
    void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
    void ResizeTo(float width, float height);
    void ResizeBy(float dw, float dh);
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
    void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;

    const char* Title() const { return fTitle.c_str(); }
    void SetTitle(const char* title);
    window_type Type() const { return fType; }
    uint32 Flags() const { return fFlags; }
    uint32 Workspaces() const { return fWorkspace; }

    thread_id Run() override;
    void Quit() override;
    bool QuitRequested() override;
    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void FrameMoved(BPoint newPosition);

    // --- For the window system and for tests ---

    // Runs work on the window's thread with the window locked, later. Work for
    // a window that is never shown waits; work for a closed window is dropped.
    void RunOnWindowThread(std::function<void()> work);
    // The same, waiting until it has run (or was dropped). Must not be called
    // with the window locked; on the window's thread it runs at once.
    void RunOnWindowThreadAndWait(std::function<void()> work);
    bool IsWindowThread() const;

    // Input, delivered on the window's thread with the window locked. They set
    // a B_MOUSE_DOWN / B_KEY_DOWN message as CurrentMessage() while the view's
    // hook runs ("where", "buttons", "clicks", "modifiers"; "bytes", "key").
    void DeliverMouseDown(BView* view, BPoint where, int32 buttons = B_PRIMARY_MOUSE_BUTTON,
        int32 clicks = 1, uint32 modifiers = 0);
    void DeliverMouseUp(BView* view, BPoint where);
    void DeliverKeyDown(BView* view, const char* bytes);
    // The window system moved or resized the window (the user did).
    void DeliverFrame(BRect frame);
    // The close box: asks QuitRequested by posting B_QUIT_REQUESTED.
    void DeliverCloseRequest();

    // Called by views (under the lock) when what they show changed.
    void ViewChanged(BView* view);
    void ViewRemoved(BView* view);
    void SetFocusView(BView* view);
    // Counts the window's own changes (title, frame, limits, shown).
    uint64 ChangeCount() const { return fChangeCount; }
    // The top of the view tree; its children are the window's children.
    BView* RootView() const { return fRoot; }

protected:
    void MessagesArrived() override;

private:
    void Changed();
    void RequestRefresh();
    void Refresh();
    void DrainMessages();
    void Close();
    void StartServing();

    std::string fTitle;
    BRect fFrame;
    window_type fType;
    uint32 fFlags;
    uint32 fWorkspace;
    bool fHidden = true;
    float fMinWidth = 0, fMaxWidth = 32768, fMinHeight = 0, fMaxHeight = 32768;
    BView* fRoot;
    BView* fFocus = nullptr;
    uint64 fChangeCount = 0;

    std::mutex fServeMutex;
    bool fServed = false;                           // the window system serves the window
    std::vector<std::function<void()>> fEarlyWork;  // work posted before it was
    std::atomic<bool> fRefreshPending { false };
    std::atomic<bool> fDrainPending { false };
    bool fClosing = false;  // window thread only
};
