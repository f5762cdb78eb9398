/*
 * Serves each open window with its own thread and task queue, and answers alerts and panels from
 * scripts after recording them. OpenWindow starts a thread running Serve, PostWindowTask feeds its
 * queue, and CloseWindow ends the service but leaves the thread to be joined later. fMutex guards
 * the window lists, scripts, records and counters, while each WindowThread has a mutex for its
 * queue and closed flag. The two are taken one after the other, not nested, and tasks, scripts and
 * joins run with neither held.
 */
#include "HeadlessWindowSystem.h"

#include <View.h>
#include <Window.h>

#include <chrono>
#include <deque>

// Shared by the window lists and the running thread, so it lasts until both have let go. mutex
// guards tasks and closed; id is written and read under fMutex instead.
struct HeadlessWindowSystem::WindowThread {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> tasks;
    bool closed = false;
    std::thread thread;
    std::thread::id id;
};

HeadlessWindowSystem::HeadlessWindowSystem() = default;

HeadlessWindowSystem::~HeadlessWindowSystem()
{
    std::vector<std::shared_ptr<WindowThread>> all;
    {
        std::lock_guard lock(fMutex);
        for (auto& [window, served] : fWindows)
            all.push_back(served);
        // Threads of windows closed earlier may still be unjoined, and destroying a joinable
        // std::thread ends the program.
        all.insert(all.end(), fClosed.begin(), fClosed.end());
        fWindows.clear();
        fClosed.clear();
    }
    for (auto& served : all) {
        {
            std::lock_guard lock(served->mutex);
            served->closed = true;
            served->tasks.clear();
        }
        served->changed.notify_all();
        if (served->thread.joinable())
            served->thread.join();
    }
}

void HeadlessWindowSystem::SetAlertScript(AlertScript script)
{
    std::lock_guard lock(fMutex);
    fAlertScript = std::move(script);
}

void HeadlessWindowSystem::SetPanelScript(PanelScript script)
{
    std::lock_guard lock(fMutex);
    fPanelScript = std::move(script);
}

std::vector<AlertRequest> HeadlessWindowSystem::Alerts() const
{
    std::lock_guard lock(fMutex);
    return fAlerts;
}

std::vector<FilePanelRequest> HeadlessWindowSystem::Panels() const
{
    std::lock_guard lock(fMutex);
    return fPanels;
}

std::vector<int32> HeadlessWindowSystem::HiddenPanels() const
{
    std::lock_guard lock(fMutex);
    return fHiddenPanels;
}

void HeadlessWindowSystem::ClearRecords()
{
    std::lock_guard lock(fMutex);
    fAlerts.clear();
    fPanels.clear();
    fHiddenPanels.clear();
}

bool HeadlessWindowSystem::WaitForAlerts(size_t count, bigtime_t timeout)
{
    std::unique_lock lock(fMutex);
    // The predicate is checked before waiting, so alerts already recorded count, and a count of 0
    // returns true at once.
    return fChanged.wait_for(
        lock, std::chrono::microseconds(timeout), [&] { return fAlerts.size() >= count; });
}

void HeadlessWindowSystem::Click(BView* view, BPoint where, int32 clicks)
{
    BWindow* window = view->Window();
    window->RunOnWindowThreadAndWait(
        [=] { window->DeliverMouseDown(view, where, B_PRIMARY_MOUSE_BUTTON, clicks); });
}

void HeadlessWindowSystem::Type(BView* view, const char* bytes)
{
    BWindow* window = view->Window();
    std::string keys = bytes;
    window->RunOnWindowThreadAndWait([=] { window->DeliverKeyDown(view, keys.c_str()); });
}

void HeadlessWindowSystem::TypeToFocus(BWindow* window, const char* bytes)
{
    std::string keys = bytes;
    window->RunOnWindowThreadAndWait([=] { window->DeliverKeyDown(nullptr, keys.c_str()); });
}

void HeadlessWindowSystem::PressClose(BWindow* window)
{
    window->RunOnWindowThreadAndWait([=] { window->DeliverCloseRequest(); });
}

int32 HeadlessWindowSystem::CountServedWindows() const
{
    std::lock_guard lock(fMutex);
    return static_cast<int32>(fWindows.size());
}

int32 HeadlessWindowSystem::CountWindowThreads() const
{
    std::lock_guard lock(fMutex);
    return static_cast<int32>(fWindows.size() + fClosed.size());
}

void HeadlessWindowSystem::JoinClosedWindowThreads()
{
    std::vector<std::shared_ptr<WindowThread>> joinable;
    {
        std::lock_guard lock(fMutex);
        auto self = std::this_thread::get_id();
        for (auto it = fClosed.begin(); it != fClosed.end();) {
            // A thread can't join itself, so if the caller is a closed window's own thread, its
            // record stays in the list for another thread to join.
            if ((*it)->id != self) {
                joinable.push_back(*it);
                it = fClosed.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joined without fMutex, because a thread that is finishing its last task may need that mutex.
    for (auto& served : joinable)
        served->thread.join();
}

uint64 HeadlessWindowSystem::RefreshCount() const
{
    std::lock_guard lock(fMutex);
    return fRefreshes;
}

void HeadlessWindowSystem::RunEventLoop()
{
    {
        std::unique_lock lock(fMutex);
        // The flag keeps a stop that came before the loop started, and clearing it afterwards lets
        // the loop run again.
        fChanged.wait(lock, [&] { return fStopRequested; });
        fStopRequested = false;
    }
    JoinClosedWindowThreads();
}

void HeadlessWindowSystem::StopEventLoop()
{
    {
        std::lock_guard lock(fMutex);
        fStopRequested = true;
    }
    // WaitForAlerts sleeps on the same condition, so waking only one thread could miss the loop.
    fChanged.notify_all();
}

int32 HeadlessWindowSystem::PresentAlert(const AlertRequest& request)
{
    AlertScript script;
    {
        std::lock_guard lock(fMutex);
        fAlerts.push_back(request);
        // A copy is called after unlocking, so the script may itself call Alerts() or
        // SetAlertScript() without deadlock.
        script = fAlertScript;
    }
    // Waiters learn of the alert before the script runs, so a test can see it while the script
    // still blocks.
    fChanged.notify_all();
    if (script)
        return script(request);
    // Three buttons give 2, the last; an alert with no buttons gives -1.
    return static_cast<int32>(request.buttons.size()) - 1;
}

void HeadlessWindowSystem::OpenWindow(BWindow* window)
{
    JoinClosedWindowThreads();
    auto served = std::make_shared<WindowThread>();
    std::lock_guard lock(fMutex);
    if (fWindows.count(window) != 0)
        return;
    // The thread waits for this lock before it looks at its record.
    served->thread = std::thread(Serve, served);
    served->id = served->thread.get_id();
    // PostWindowTask can find the window only once fMutex is released, so no task runs before id
    // is set.
    fWindows.emplace(window, served);
}

void HeadlessWindowSystem::Serve(std::shared_ptr<WindowThread> served)
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(served->mutex);
            served->changed.wait(lock, [&] { return served->closed || !served->tasks.empty(); });
            // Closing wins over queued work: tasks still waiting are not run.
            if (served->closed)
                return;
            task = std::move(served->tasks.front());
            served->tasks.pop_front();
        }
        // Run unlocked, so a task may post to its own window or close it; after closing, the loop
        // ends once this task returns.
        task();
    }
}

void HeadlessWindowSystem::PostWindowTask(BWindow* window, std::function<void()> task)
{
    std::shared_ptr<WindowThread> served;
    {
        std::lock_guard lock(fMutex);
        auto it = fWindows.find(window);
        if (it == fWindows.end())
            return;
        served = it->second;
    }
    {
        std::lock_guard lock(served->mutex);
        // CloseWindow may have run since fMutex was released, and a task queued now would not run.
        if (served->closed)
            return;
        served->tasks.push_back(std::move(task));
    }
    served->changed.notify_all();
}

void HeadlessWindowSystem::CloseWindow(BWindow* window)
{
    std::shared_ptr<WindowThread> served;
    {
        std::lock_guard lock(fMutex);
        auto it = fWindows.find(window);
        if (it == fWindows.end())
            return;
        served = it->second;
        fWindows.erase(it);
        fClosed.push_back(served);
    }
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(served->mutex);
        served->closed = true;
        dropped.swap(served->tasks);
    }
    served->changed.notify_all();
    // Dropped tasks are destroyed here, outside the locks; waiters are released.
}

bool HeadlessWindowSystem::IsWindowThread(const BWindow* window) const
{
    std::lock_guard lock(fMutex);
    // Closing removes the entry, so this is false afterwards even on the window's own thread.
    auto it = fWindows.find(window);
    return it != fWindows.end() && it->second->id == std::this_thread::get_id();
}

void HeadlessWindowSystem::RefreshWindow(BWindow*)
{
    std::lock_guard lock(fMutex);
    ++fRefreshes;
}

void HeadlessWindowSystem::ShowFilePanel(const FilePanelRequest& request)
{
    PanelScript script;
    {
        std::lock_guard lock(fMutex);
        fPanels.push_back(request);
        script = fPanelScript;
    }
    fChanged.notify_all();
    if (script)
        script(request);
}

void HeadlessWindowSystem::HideFilePanel(int32 id)
{
    std::lock_guard lock(fMutex);
    fHiddenPanels.push_back(id);
}

HeadlessWindowSystem& use_headless_window_system()
{
    static HeadlessWindowSystem sSystem;
    if (window_system() != &sSystem)
        set_window_system(&sSystem);
    return sSystem;
}
