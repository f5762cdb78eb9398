#pragma once
// A window system without a display, for tests. Each window is served by a
// thread of its own, started at its first Show(). Alerts and file panels are
// answered by scripts that the test installs; every request is recorded. Input
// is injected by the test straight into the views, on the window's thread and
// under its lock (Click, Type, PressClose).

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <InterfaceDefs.h>
#include <WindowSystem.h>

class BView;
class BWindow;

class HeadlessWindowSystem : public WindowSystem {
public:
    // Returns the index of the chosen button. Runs on the thread that called
    // BAlert::Go, which waits meanwhile; it may block (the windows go on).
    using AlertScript = std::function<int32(const AlertRequest&)>;
    // Runs on the thread that showed the panel; may answer it at once with
    // file_panel_choose / file_panel_cancel, or leave it open for later.
    using PanelScript = std::function<void(const FilePanelRequest&)>;

    HeadlessWindowSystem();
    ~HeadlessWindowSystem() override;

    // nullptr restores the defaults: alerts answered with their last (default)
    // button, panels left open.
    void SetAlertScript(AlertScript script);
    void SetPanelScript(PanelScript script);

    std::vector<AlertRequest> Alerts() const;
    std::vector<FilePanelRequest> Panels() const;
    // Ids of panels hidden through BFilePanel::Hide or deletion.
    std::vector<int32> HiddenPanels() const;
    void ClearRecords();
    // Waits until at least count alerts have been presented; false on timeout.
    bool WaitForAlerts(size_t count, bigtime_t timeout);

    // Input, run on the window's thread under its lock; they return once it ran.
    static void Click(BView* view, BPoint where, int32 clicks = 1);
    static void Type(BView* view, const char* bytes);
    // Keys for whichever view has the focus (a tab moves it).
    static void TypeToFocus(BWindow* window, const char* bytes);
    static void PressClose(BWindow* window);

    // Windows still served, and window threads not yet joined.
    int32 CountServedWindows() const;
    int32 CountWindowThreads() const;
    // Joins the threads of closed windows (not the caller's own).
    void JoinClosedWindowThreads();
    uint64 RefreshCount() const;

    // WindowSystem
    void RunEventLoop() override;
    void StopEventLoop() override;
    int32 PresentAlert(const AlertRequest& request) override;
    void OpenWindow(BWindow* window) override;
    void PostWindowTask(BWindow* window, std::function<void()> task) override;
    void CloseWindow(BWindow* window) override;
    bool IsWindowThread(const BWindow* window) const override;
    void RefreshWindow(BWindow* window) override;
    void ShowFilePanel(const FilePanelRequest& request) override;
    void HideFilePanel(int32 id) override;

private:
    struct WindowThread;
    static void Serve(std::shared_ptr<WindowThread> served);

    mutable std::mutex fMutex;
    std::condition_variable fChanged;
    std::map<const BWindow*, std::shared_ptr<WindowThread>> fWindows;
    std::vector<std::shared_ptr<WindowThread>> fClosed;
    bool fStopRequested = false;

    AlertScript fAlertScript;
    PanelScript fPanelScript;
    std::vector<AlertRequest> fAlerts;
    std::vector<FilePanelRequest> fPanels;
    std::vector<int32> fHiddenPanels;
    uint64 fRefreshes = 0;
};

// Installs the process-wide headless window system (once) and returns it.
HeadlessWindowSystem& use_headless_window_system();
