#pragma once
// What a window system (a backend) does for the kits. The kits hold all state;
// a backend shows it and feeds input back. Backends live in their own
// libraries (headless, Qt) and are chosen by main, or by a test, before the
// application is made.

#include <functional>
#include <string>
#include <vector>

#include <EventLoop.h>

#include <Alert.h>

class BFilePanel;
class BWindow;

// What a file panel asks for, as a backend sees it.
struct FilePanelRequest {
    int32 id = 0;              // the panel's, for file_panel_choose / file_panel_cancel
    bool save = false;         // a save panel: the user names a file, new or not
    std::string saveText;      // a save panel's name to start with
    bool directories = false;  // folders are chosen, not files
    bool multiple = false;
    std::string directory;  // where it opens
    std::string title;      // empty for the window system's own
    // Kinds of file offered, "Name (*.a *.b)"; all files come after them.
    std::vector<std::string> filters;
    bool makesFolders = true;  // a folder panel may make the folder chosen
};

class WindowSystem : public EventLoop, public AlertPresenter {
public:
    // Starts serving a window; from now on PostWindowTask reaches its thread.
    // Any thread.
    virtual void OpenWindow(BWindow* window) = 0;
    // Runs task later on the window's thread. The task locks the window itself.
    // Any thread; tasks of a closed window are dropped.
    virtual void PostWindowTask(BWindow* window, std::function<void()> task) = 0;
    // The window is going: drop its peer and whatever is still queued for it.
    // Called on its thread with the window locked, just before it is deleted.
    virtual void CloseWindow(BWindow* window) = 0;
    virtual bool IsWindowThread(const BWindow* window) const = 0;
    // Shows the window's current state (title, frame, views whose ChangeCount
    // moved, new and removed views). On the window's thread, window locked.
    virtual void RefreshWindow(BWindow* window) = 0;

    // Opens (or, for an open one, raises) a panel; the answer comes later
    // through file_panel_choose or file_panel_cancel. Any thread, no waiting.
    virtual void ShowFilePanel(const FilePanelRequest& request) = 0;
    virtual void HideFilePanel(int32 id) = 0;
};

// Installs the window system as event loop and alert presenter too; returns the
// one it replaces. Backends call it from their use_..._window_system().
WindowSystem* set_window_system(WindowSystem* system);
WindowSystem* window_system();
