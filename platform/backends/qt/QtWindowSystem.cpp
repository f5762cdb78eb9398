/*
 * Shows BWindows through Qt, with the widgets handled on the GUI thread and work from elsewhere
 * queued to it by PostToGui. Each window has a shared record holding its Qt window and a peer for
 * each view shown. RefreshWindow walks the view tree, makes and syncs peers, drops those whose
 * views are gone, and then applies the window's title, size, visibility and focus. Change counts
 * spare unchanged views and windows the work. Alerts and file panels are queued the same way, and
 * a caller of an alert waits for its answer.
 */
#include "QtWindowSystem.h"

#include <FilePanel.h>
#include <View.h>
#include <Window.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <vector>

#include "QtAlertBox.h"
#include "QtFileDialog.h"
#include "QtPeer.h"
#include "QtTopWindow.h"

// Shared between the window map and the tasks already queued, so it outlives CloseWindow until the
// last of them lets go.
struct QtWindowRecord {
    struct Entry {
        std::unique_ptr<QtViewPeer> peer;
        // The parent view's id when the peer was made, 0 for the root. RefreshWindow uses it to
        // tell the parent when the child goes.
        uint64 parentId;
    };

    explicit QtWindowRecord(int32 windowToken) : token(windowToken) { }

    const int32 token;
    // Atomic because CloseWindow may set it on another thread while queued tasks read it on the
    // GUI thread. Once set it stays set.
    std::atomic<bool> closed { false };
    // GUI thread only:
    QPointer<QtTopWindow> top;
    std::map<uint64, Entry> peers;
    // Starts at the largest value so that the first refresh finds a difference and applies the
    // whole window state.
    uint64 shownChangeCount = UINT64_MAX;
    uint64 focusId = 0;
    bool placed = false;  // shown once, and fitted on the screen then
};

namespace {

QtWindowSystem* sBackend = nullptr;

QRect qt_rect(const BRect& frame)
{
    // Inclusive coordinates: a frame covers Width() + 1 pixels.
    return QRect(static_cast<int>(frame.left), static_cast<int>(frame.top),
        frame.IntegerWidth() + 1, frame.IntegerHeight() + 1);
}

Qt::WindowFlags qt_window_flags(uint32 flags)
{
    Qt::WindowFlags result = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (!(flags & B_NOT_CLOSABLE))
        result |= Qt::WindowCloseButtonHint;
    if (!(flags & B_NOT_MINIMIZABLE))
        result |= Qt::WindowMinimizeButtonHint;
    // Maximizing changes the size, so a window that may not be resized gets no such button even if
    // it is zoomable.
    if (!(flags & B_NOT_ZOOMABLE) && !(flags & B_NOT_RESIZABLE))
        result |= Qt::WindowMaximizeButtonHint;
    return result;
}

// Peers of a subtree, children before their parent.
void collect_post_order(BView* view, std::vector<uint64>& out)
{
    for (int32 i = 0; i < view->CountChildren(); ++i)
        collect_post_order(view->ChildAt(i), out);
    out.push_back(view->Id());
}

// A peer that shows its view's children itself must see their changes too.
uint64 subtree_change_count(const BView* view)
{
    // The sum moves when a count below does: 3 for the view with 2 and 4 for its children gives 9,
    // and 10 once a child goes from 4 to 5.
    uint64 count = view->ChangeCount();
    for (int32 i = 0; i < view->CountChildren(); ++i)
        count += subtree_change_count(view->ChildAt(i));
    return count;
}

bool on_gui_thread(const QObject* object)
{
    return QThread::currentThread() == object->thread();
}

// Where a caller waits for an answer from the GUI thread.
struct Answer {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    int32 value = 0;

    void Set(int32 v)
    {
        {
            std::lock_guard lock(mutex);
            value = v;
            done = true;
        }
        ready.notify_all();
    }
    int32 Wait()
    {
        std::unique_lock lock(mutex);
        // The condition also covers an answer set before the wait began, and wakeups without one.
        ready.wait(lock, [&] { return done; });
        return value;
    }
};

void destroy_peers(QtWindowRecord& record, BView* root)
{
    // Children go before their parents while the view tree is there to give the order. Without a
    // root, clear() takes the peers in order of id. It also takes peers whose views have left the
    // tree, and the top window goes last.
    std::vector<uint64> order;
    if (root != nullptr)
        collect_post_order(root, order);
    for (uint64 id : order)
        record.peers.erase(id);
    record.peers.clear();
    delete record.top.data();
}

}  // namespace

QtWindowSystem* qt_window_system()
{
    return sBackend;
}

QtWindowSystem::QtWindowSystem()
{
    sBackend = this;
}

QtWindowSystem::~QtWindowSystem()
{
    // A backend made later may have taken the place; it is left there.
    if (sBackend == this)
        sBackend = nullptr;
}

namespace {

// Orders each posted task after its posting for ThreadSanitizer, which cannot
// see the lock of Qt's event queue. Not a member: the task must read nothing
// of its own (not even a captured pointer) before it has taken the lock.
std::mutex gPostOrder;

}  // namespace

// The task is queued even when the caller is on the GUI thread, so it does not run inside this
// call.
void QtWindowSystem::PostToGui(std::function<void()> f)
{
    std::lock_guard lock(gPostOrder);
    QMetaObject::invokeMethod(
        this,
        [f = std::move(f)] {
            {
                // Released again before f runs: f may call PostToGui itself, which would deadlock
                // if the lock were still held.
                std::lock_guard order(gPostOrder);
            }
            f();
        },
        Qt::QueuedConnection);
}

void QtWindowSystem::RunEventLoop()
{
    // A stop requested before the loop started is used up here, and the loop is not entered.
    if (fStopRequested.exchange(false))
        return;
    QApplication::exec();
    fStopRequested.store(false);
}

void QtWindowSystem::StopEventLoop()
{
    fStopRequested.store(true);
    PostToGui([this] {
        // The flag is false if RunEventLoop has already used up this stop; the leftover task must
        // not end a later loop.
        if (fStopRequested.load())
            QCoreApplication::exit(0);
    });
}

int32 QtWindowSystem::PresentAlert(const AlertRequest& request)
{
    // Waiting on an Answer here would block the very thread that has to show the box. The callback
    // may refer to locals because this call does not return before the loop ends.
    if (on_gui_thread(this)) {
        // On the GUI thread itself: wait in a nested loop, so windows go on.
        int32 answer = 0;
        QEventLoop loop;
        QMessageBox* box = make_alert_box(request, [&](int32 index) {
            answer = index;
            loop.quit();
        });
        box->show();
        loop.exec();
        return answer;
    }
    // Shared because Set still notifies after releasing the mutex, when the waiting caller may
    // already have returned.
    auto answer = std::make_shared<Answer>();
    PostToGui([request, answer] {
        QMessageBox* box = make_alert_box(request, [answer](int32 index) { answer->Set(index); });
        box->show();
        box->raise();
        box->activateWindow();
    });
    return answer->Wait();
}

std::shared_ptr<QtWindowRecord> QtWindowSystem::Find(const BWindow* window) const
{
    // The lock covers the lookup alone. The caller's shared pointer keeps the record alive even if
    // CloseWindow removes it meanwhile.
    std::lock_guard lock(fMutex);
    auto it = fWindows.find(window);
    return it != fWindows.end() ? it->second : nullptr;
}

void QtWindowSystem::OpenWindow(BWindow* window)
{
    std::lock_guard lock(fMutex);
    // A second call for the same window keeps its record. The Qt window itself is not made until
    // the first refresh.
    if (fWindows.count(window) == 0)
        fWindows.emplace(window, std::make_shared<QtWindowRecord>(window->Token()));
}

void QtWindowSystem::PostWindowTask(BWindow* window, std::function<void()> task)
{
    std::shared_ptr<QtWindowRecord> record = Find(window);
    if (!record)
        return;
    // Holding the record lets the task read closed after the window has left the map; if it is
    // set, the task is dropped.
    PostToGui([record, task = std::move(task)] {
        if (!record->closed.load())
            task();
    });
}

void QtWindowSystem::CloseWindow(BWindow* window)
{
    std::shared_ptr<QtWindowRecord> record;
    {
        std::lock_guard lock(fMutex);
        auto it = fWindows.find(window);
        if (it == fWindows.end())
            return;
        // Taken out under the lock but destroyed after it, so code run by the widgets' destruction
        // does not find fMutex held by its own thread. A second close finds nothing and returns.
        record = it->second;
        fWindows.erase(it);
    }
    // Set before the destruction is queued, so window tasks still waiting ahead of it are skipped.
    record->closed.store(true);
    // Here the view tree can still be walked. The queued branch passes no root, because the
    // BWindow may be gone by the time it runs.
    if (on_gui_thread(this)) {
        destroy_peers(*record, window->RootView());
    } else {
        // Deleted from another thread: the widgets go on the GUI thread.
        PostToGui([record] { destroy_peers(*record, nullptr); });
    }
}

bool QtWindowSystem::IsWindowThread(const BWindow* window) const
{
    return on_gui_thread(this) && Find(window) != nullptr;
}

QWidget* QtWindowSystem::TopLevelOf(const BWindow* window) const
{
    std::shared_ptr<QtWindowRecord> record = Find(window);
    // Null for an unknown window, and also before the first refresh has made the Qt window.
    return record ? record->top.data() : nullptr;
}

void QtWindowSystem::RefreshWindow(BWindow* window)
{
    std::shared_ptr<QtWindowRecord> record = Find(window);
    if (!record || record->closed.load())
        return;
    QtWindowRecord& rec = *record;
    if (!rec.top) {
        rec.top = new QtTopWindow(rec.token);
        rec.top->setWindowFlags(qt_window_flags(window->Flags()));
    }
    std::map<uint64, bool> seen;
    SyncView(rec, window->RootView(), rec.top, nullptr, seen);
    for (auto it = rec.peers.begin(); it != rec.peers.end();) {
        if (seen.count(it->first) != 0) {
            ++it;
            continue;
        }
        // A parent is told only if it stays itself, and before the erase, since it is handed the
        // child's peer. A parent that is going too may already have been erased in this loop.
        auto parent = rec.peers.find(it->second.parentId);
        if (parent != rec.peers.end() && seen.count(parent->first) != 0)
            parent->second.peer->ChildRemoved(it->second.peer.get());
        it = rec.peers.erase(it);
    }
    // Comes after the views are synced, because setting the focus needs the peers of this refresh.
    ApplyWindowState(rec, window);
}

bool QtWindowSystem::SyncView(QtWindowRecord& record, BView* view, QWidget* container,
    QtViewPeer* parentPeer, std::map<uint64, bool>& seen)
{
    // Marks the view as still present; RefreshWindow removes the peers of views left unmarked.
    seen[view->Id()] = true;
    bool created = false;
    auto it = record.peers.find(view->Id());
    if (it == record.peers.end()) {
        // Kinds without a factory of their own are shown as plain views.
        QtPeerFactory factory = find_qt_peer_factory(view->PeerKind());
        if (!factory)
            factory = find_qt_peer_factory("BView");
        QtViewPeer* peer = factory(view, container);
        it = record.peers
                 .emplace(view->Id(),
                     QtWindowRecord::Entry {
                         std::unique_ptr<QtViewPeer>(peer), parentPeer ? parentPeer->ViewId() : 0 })
                 .first;
        // The parent hears of the child before the child's first Sync.
        if (parentPeer != nullptr)
            parentPeer->ChildAdded(view, peer);
        created = true;
    }
    QtViewPeer* peer = it->second.peer.get();
    // With a child container the children are synced on their own, so the view's own count is
    // enough. Otherwise this peer shows the whole subtree and must follow changes anywhere in it.
    uint64 changes
        = peer->ChildContainer() != nullptr ? view->ChangeCount() : subtree_change_count(view);
    if (created || peer->shownChangeCount != changes) {
        peer->Sync(view);
        peer->shownChangeCount = changes;
    }
    QWidget* widget = peer->Widget();
    // A peer that places its children decides their geometry; setting the view's frame here would
    // undo its layout.
    if (parentPeer == nullptr || !parentPeer->PlacesChildren()) {
        QRect area = qt_rect(view->Frame());
        if (widget->geometry() != area)
            widget->setGeometry(area);
    }
    // Qt hides children with their parent; only the view's own flag matters here.
    bool ownHidden = view->IsHidden() && (view->Parent() == nullptr || !view->Parent()->IsHidden());
    // isHidden() is the widget's own flag. isVisible() is false for every widget in a hidden
    // parent and would make this set the visibility again at each refresh.
    if (widget->isHidden() != ownHidden)
        widget->setVisible(!ownHidden);
    if (QWidget* childContainer = peer->ChildContainer()) {
        for (int32 i = 0; i < view->CountChildren(); ++i)
            created |= SyncView(record, view->ChildAt(i), childContainer, peer, seen);
    }
    return created;
}

void QtWindowSystem::ApplyWindowState(QtWindowRecord& record, BWindow* window)
{
    QtTopWindow* top = record.top;
    if (window->ChangeCount() != record.shownChangeCount) {
        top->applying = true;
        QString title = QString::fromUtf8(window->Title());
        if (top->windowTitle() != title) {
            top->setWindowTitle(title);
            top->setAccessibleName(title);
        }
        float minWidth, maxWidth, minHeight, maxHeight;
        window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
        const bool resizable = (window->Flags() & B_NOT_RESIZABLE) == 0;
        // Must come before the fitting, which reads the minimum size back from the widget. Limits
        // are inclusive like frames: a minimum width of 199 means 200 pixels.
        if (resizable)
            top->setMinimumSize(static_cast<int>(minWidth) + 1, static_cast<int>(minHeight) + 1);
        QRect area = qt_rect(window->Frame());
        if (!record.placed && !window->IsHidden()) {
            // A window opens inside the screen, whatever size its content asked
            // for (at a large scale the screen has few pixels). The BWindow hears
            // of the fitted frame as of a user's resize, once this refresh is
            // done, and lays out anew.
            record.placed = true;
            const QRect fitted = top->FitOnScreen(area, resizable);
            if (fitted != area) {
                area = fitted;
                // Deferred because applying is true now and ReportFrame would return at once. With
                // top as its context, the call is dropped if the window is deleted first.
                QTimer::singleShot(0, top, [top] { top->ReportFrame(); });
            }
            top->FitOnceMapped(resizable);
        }
        if (window->Flags() & B_NOT_RESIZABLE) {
            top->setFixedSize(area.size());
        } else {
            top->setMinimumSize(static_cast<int>(minWidth) + 1, static_cast<int>(minHeight) + 1);
            top->setMaximumSize(std::min<int>(static_cast<int>(maxWidth) + 1, QWIDGETSIZE_MAX),
                std::min<int>(static_cast<int>(maxHeight) + 1, QWIDGETSIZE_MAX));
        }
        if (top->geometry() != area)
            top->setGeometry(area);
        // Shown after limits and geometry are set, so the window opens at its final place and
        // size.
        if (!window->IsHidden() && !top->isVisible())
            top->show();
        else if (window->IsHidden() && top->isVisible())
            top->hide();
        top->applying = false;
        record.shownChangeCount = window->ChangeCount();
    }
    // Checked at each refresh, outside the change count, since a waiting focus view can become
    // visible without a change to the window.
    BView* focus = window->CurrentFocus();
    uint64 focusId = focus != nullptr ? focus->Id() : 0;
    if (focusId != record.focusId) {
        auto it = record.peers.find(focusId);
        QWidget* widget = it != record.peers.end() ? it->second.peer->FocusWidget() : nullptr;
        // Qt would focus a widget of a hidden page too; such a focus view waits
        // until its page is shown, and Tab only ever starts from a shown control.
        if (widget == nullptr || (widget->isVisibleTo(top) && widget->isEnabled())) {
            // Recorded only when the focus was set or there is no widget to set it on. A view that
            // has to wait keeps differing from the record and is tried again at the next refresh.
            record.focusId = focusId;
            if (widget != nullptr)
                widget->setFocus(Qt::OtherFocusReason);
        }
    }
}

void QtWindowSystem::ShowFilePanel(const FilePanelRequest& request)
{
    PostToGui([this, request] {
        // A new id gets an empty entry here, filled just below. An id whose dialog is still there
        // keeps it and has the new request applied to it.
        QPointer<QFileDialog>& dialog = fPanels[request.id];
        if (!dialog) {
            dialog = new QtFileDialog();
            int32 id = request.id;
            // One dialog per showing: it goes once answered.
            QObject::connect(dialog, &QFileDialog::accepted, this, [this, id, d = dialog.data()] {
                QStringList chosen = d->selectedFiles();
                fPanels.erase(id);
                // Accepting with nothing selected counts as a cancel; of several files the first
                // is passed on.
                if (chosen.isEmpty())
                    file_panel_cancel(id);
                else
                    file_panel_choose(id, chosen.front().toUtf8().constData());
            });
            QObject::connect(dialog, &QFileDialog::rejected, this, [this, id] {
                fPanels.erase(id);
                file_panel_cancel(id);
            });
        }
        static_cast<QtFileDialog*>(dialog.data())->Apply(request);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    });
}

void QtWindowSystem::HideFilePanel(int32 id)
{
    PostToGui([this, id] {
        auto it = fPanels.find(id);
        if (it == fPanels.end())
            return;
        QPointer<QFileDialog> dialog = it->second;
        fPanels.erase(it);
        if (dialog) {
            // Closing a dialog emits rejected, which would report a cancel for a panel the program
            // hid itself, so the connections go first.
            dialog->disconnect(this);
            dialog->close();
        }
    });
}
