#pragma once
// The Qt window system: everything Qt happens on the GUI (main) thread. Other
// threads reach it only by posting functions to it.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include <WindowSystem.h>

#include <QObject>
#include <QPointer>

class QFileDialog;
class QWidget;
class BView;
struct QtWindowRecord;
class QtViewPeer;

class QtWindowSystem : public QObject, public WindowSystem {
public:
    QtWindowSystem();
    ~QtWindowSystem() override;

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

    // The top-level widget that shows a window, or null (GUI thread).
    QWidget* TopLevelOf(const BWindow* window) const;

private:
    // Runs f later on the GUI thread. The hand-over is ordered by a mutex of
    // our own too, which ThreadSanitizer sees (Qt's own locks it cannot).
    void PostToGui(std::function<void()> f);
    std::shared_ptr<QtWindowRecord> Find(const BWindow* window) const;
    void ApplyWindowState(QtWindowRecord& record, BWindow* window);
    bool SyncView(QtWindowRecord& record, BView* view, QWidget* container, QtViewPeer* parentPeer,
        std::map<uint64, bool>& seen);

    mutable std::mutex fMutex;
    std::map<const BWindow*, std::shared_ptr<QtWindowRecord>> fWindows;
    std::atomic<bool> fStopRequested { false };
    std::map<int32, QPointer<QFileDialog>> fPanels;  // GUI thread only
};

// The installed Qt backend, or nullptr.
QtWindowSystem* qt_window_system();
