/*
 * Connects a looper and its view tree to the installed WindowSystem, which runs the window's tasks
 * on a window thread. Messages, refreshes, posted functions and closing reach that thread through
 * PostWindowTask(). Before StartServing() opens the window, functions wait in fEarlyWork and
 * messages in the queue; fServeMutex guards fServed and this hand-over. Input and frame changes
 * come in through the Deliver methods, which update focus and layout and call the hooks. Views
 * report their changes back, and RequestRefresh() merges them into one pending Refresh().
 */
#include "Window.h"

#include <AppDefs.h>
#include <LooperRoster.h>
#include <Message.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>

#include "View.h"
#include <WindowSystem.h>

namespace {

// Signals a waiter when the task holding it is destroyed, whether it ran or
// the window system dropped it.
class Completion {
public:
    void Signal()
    {
        {
            std::lock_guard lock(fMutex);
            fDone = true;
        }
        fChanged.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(fMutex);
        // The predicate covers a Signal() that came before Wait() as well as spurious wake-ups.
        fChanged.wait(lock, [&] { return fDone; });
    }

private:
    std::mutex fMutex;
    std::condition_variable fChanged;
    bool fDone = false;
};

class SignalOnDestruction {
public:
    explicit SignalOnDestruction(std::shared_ptr<Completion> completion)
        : fCompletion(std::move(completion))
    {
    }
    // A copy would signal as soon as the first of the two died. Tasks share one instance through a
    // shared_ptr instead, which also keeps them copyable for std::function.
    SignalOnDestruction(const SignalOnDestruction&) = delete;
    SignalOnDestruction& operator=(const SignalOnDestruction&) = delete;
    ~SignalOnDestruction() { fCompletion->Signal(); }

private:
    std::shared_ptr<Completion> fCompletion;
};

// Every navigable, visible view below root, in tree order.
void collect_navigable(BView* view, std::vector<BView*>& out)
{
    // IsHidden() looks at ancestors too, and returning here leaves out the whole subtree.
    if (view->IsHidden())
        return;
    if (view->Flags() & B_NAVIGABLE)
        out.push_back(view);
    for (int32 i = 0; i < view->CountChildren(); ++i)
        collect_navigable(view->ChildAt(i), out);
}

}  // namespace

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
    : BLooper(title, B_DISPLAY_PRIORITY)
    , fTitle(title != nullptr ? title : "")
    , fFrame(frame)
    , fType(type)
    , fFlags(flags)
    , fWorkspace(workspace)
{
    gf::roster_mark_window(Token());
    // The root view fills the window from 0, 0 and holds the views added to it. Having no parent,
    // it joins through SetWindow() directly.
    fRoot = new BView(Bounds(), "", B_FOLLOW_ALL, 0);
    fRoot->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    fRoot->SetWindow(this);
}

BWindow::~BWindow()
{
    RemoveFromRoster();
    bool served;
    {
        std::lock_guard lock(fServeMutex);
        served = fServed;
    }
    // Close() sets fClosing and calls CloseWindow() itself, so it must not be called again here.
    if (served && !fClosing) {
        // Deleted directly rather than through Quit().
        Lock();
        if (WindowSystem* system = window_system())
            system->CloseWindow(this);
    }
    fFocus = nullptr;
    // Views detach while the window still exists, because each one calls back to remove its
    // handler. With fWindow cleared, deleting the tree asks for no more refreshes.
    fRoot->SetWindow(nullptr);
    delete fRoot;
    UnlockFully();
    gf::roster_window_gone();
}

void BWindow::Show()
{
    fHidden = false;
    Changed();
    StartServing();
}

void BWindow::Hide()
{
    fHidden = true;
    Changed();
}

thread_id BWindow::Run()
{
    StartServing();
    return Thread();
}

void BWindow::StartServing()
{
    WindowSystem* system = window_system();
    std::lock_guard lock(fServeMutex);
    if (fServed)
        return;
    // fServed stays false and the early work is kept, so a later Show() or Run() can try again.
    if (system == nullptr) {
        std::fprintf(stderr, "BWindow \"%s\": no window system installed\n", Title());
        return;
    }
    fServed = true;
    system->OpenWindow(this);
    // The mutex is held throughout, so work from other threads can only be posted behind the early
    // work.
    for (auto& work : fEarlyWork)
        system->PostWindowTask(this, std::move(work));
    fEarlyWork.clear();
    // MessagesArrived() posted nothing for these, and a task handles one message, so three waiting
    // messages need three tasks.
    int32 waiting = MessageQueue()->CountMessages();
    for (int32 i = 0; i < waiting; ++i)
        system->PostWindowTask(this, [token = Token()] {
            if (BLooper* looper = gf::roster_lock(token)) {
                static_cast<BWindow*>(looper)->DrainMessages();
                looper->Unlock();
            }
        });
    // RequestRefresh() locks fServeMutex, which is still held, so the first refresh is posted
    // directly.
    fRefreshPending.store(false);
    // Refresh requested below, outside the serve lock.
    system->PostWindowTask(this, [token = Token()] {
        if (BLooper* looper = gf::roster_lock(token)) {
            static_cast<BWindow*>(looper)->Refresh();
            looper->Unlock();
        }
    });
}

void BWindow::MessagesArrived()
{
    std::lock_guard lock(fServeMutex);
    if (!fServed)
        return;
    // The task carries a token rather than a pointer and touches nothing when roster_lock()
    // returns null.
    window_system()->PostWindowTask(this, [token = Token()] {
        if (BLooper* looper = gf::roster_lock(token)) {
            static_cast<BWindow*>(looper)->DrainMessages();
            looper->Unlock();
        }
    });
}

void BWindow::DrainMessages()
{
    // One message per task, so other threads get the lock in between.
    DispatchNextMessage();
}

void BWindow::Quit()
{
    SetQuitting();
    bool served;
    {
        std::lock_guard lock(fServeMutex);
        served = fServed;
    }
    // Never opened, so no window thread has to take part and the object goes at once.
    if (!served) {
        UnlockFully();
        RemoveFromRoster();
        delete this;
        return;
    }
    // The window lives on until that task runs, so a hook such as MouseDown() can call Quit() and
    // still return into its Deliver method.
    if (IsWindowThread()) {
        // Closed by a task of its own, after whatever the window thread is doing.
        window_system()->PostWindowTask(this, [this] { Close(); });
        return;
    }
    // From another thread: the window goes on its own thread, and we wait.
    UnlockFully();
    // The lock had to go first: Close() takes it on the window thread while this thread waits.
    auto completion = std::make_shared<Completion>();
    {
        // The inner block drops the local reference before the wait. Were signal still held here,
        // its destructor could not run and Wait() would never end.
        auto signal = std::make_shared<SignalOnDestruction>(completion);
        window_system()->PostWindowTask(this, [this, signal] { Close(); });
    }
    // The window may already be deleted, so no member may be used from here on.
    completion->Wait();
}

void BWindow::Close()
{
    if (fClosing)
        return;
    fClosing = true;
    RemoveFromRoster();  // messengers and pinned lockers let go first
    // Released by UnlockFully() in the destructor.
    Lock();
    window_system()->CloseWindow(this);
    delete this;
}

bool BWindow::QuitRequested()
{
    return true;
}

void BWindow::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    BLooper::DispatchMessage(message, handler);
}

void BWindow::FrameResized(float, float) { }
void BWindow::FrameMoved(BPoint) { }

void BWindow::AddChild(BView* child, BView* before)
{
    fRoot->AddChild(child, before);
}
bool BWindow::RemoveChild(BView* child)
{
    return fRoot->RemoveChild(child);
}
BView* BWindow::ChildAt(int32 index) const
{
    return fRoot->ChildAt(index);
}
int32 BWindow::CountChildren() const
{
    return fRoot->CountChildren();
}

BView* BWindow::FindView(const char* name) const
{
    for (int32 i = 0; i < fRoot->CountChildren(); ++i) {
        if (BView* found = fRoot->ChildAt(i)->FindView(name))
            return found;
    }
    return nullptr;
}

BRect BWindow::Bounds() const
{
    return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void BWindow::MoveTo(BPoint where)
{
    fFrame.OffsetTo(where.x, where.y);
    Changed();
}

void BWindow::ResizeTo(float width, float height)
{
    // std::clamp is undefined when the upper limit is below the lower, so the minimum wins: limits
    // of 200 and 100 give 200.
    width = std::clamp(width, fMinWidth, std::max(fMinWidth, fMaxWidth));
    height = std::clamp(height, fMinHeight, std::max(fMinHeight, fMaxHeight));
    if (width == fFrame.Width() && height == fFrame.Height())
        return;
    fFrame.right = fFrame.left + width;
    fFrame.bottom = fFrame.top + height;
    // Views are laid out before the hook, so FrameResized() sees the new layout.
    fRoot->ResizeTo(width, height);
    FrameResized(width, height);
    Changed();
}

void BWindow::ResizeBy(float dw, float dh)
{
    ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh);
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    fMinWidth = minWidth;
    fMaxWidth = maxWidth;
    fMinHeight = minHeight;
    fMaxHeight = maxHeight;
    Changed();
}

void BWindow::GetSizeLimits(
    float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const
{
    if (minWidth != nullptr)
        *minWidth = fMinWidth;
    if (maxWidth != nullptr)
        *maxWidth = fMaxWidth;
    if (minHeight != nullptr)
        *minHeight = fMinHeight;
    if (maxHeight != nullptr)
        *maxHeight = fMaxHeight;
}

void BWindow::SetTitle(const char* title)
{
    fTitle = title != nullptr ? title : "";
    Changed();
}

void BWindow::RunOnWindowThread(std::function<void()> work)
{
    auto task = [token = Token(), work = std::move(work)] {
        if (BLooper* looper = gf::roster_lock(token)) {
            work();
            looper->Unlock();
        }
    };
    // Check and queueing form one step, so StartServing() cannot empty fEarlyWork in between and
    // leave the task behind.
    std::lock_guard lock(fServeMutex);
    if (!fServed)
        fEarlyWork.push_back(std::move(task));
    else
        window_system()->PostWindowTask(this, std::move(task));
}

void BWindow::RunOnWindowThreadAndWait(std::function<void()> work)
{
    // Waiting for a task of the same thread would never end, so the work runs at once.
    if (IsWindowThread()) {
        Lock();
        work();
        Unlock();
        return;
    }
    // The task needs the window lock, so a caller on another thread must not hold it. Before
    // StartServing() the work sits in fEarlyWork, and the wait lasts until the window is shown or
    // run.
    auto completion = std::make_shared<Completion>();
    {
        auto signal = std::make_shared<SignalOnDestruction>(completion);
        RunOnWindowThread([work = std::move(work), signal] { work(); });
    }
    completion->Wait();
}

bool BWindow::IsWindowThread() const
{
    WindowSystem* system = window_system();
    return system != nullptr && system->IsWindowThread(this);
}

void BWindow::DeliverMouseDown(
    BView* view, BPoint where, int32 buttons, int32 clicks, uint32 modifiers)
{
    if (view == nullptr || view->Window() != this)
        return;
    BMessage message(B_MOUSE_DOWN);
    message.AddFloat("x", where.x);
    message.AddFloat("y", where.y);
    message.AddInt32("buttons", buttons);
    message.AddInt32("clicks", clicks);
    message.AddInt32("modifiers", static_cast<int32>(modifiers));
    // The message lives on the stack, so the previous one has to be put back before this method
    // returns.
    BMessage* previous = CurrentMessage();
    SetCurrentMessage(&message);
    if (view->Flags() & B_NAVIGABLE)
        view->MakeFocus(true);
    view->MouseDown(where);
    SetCurrentMessage(previous);
}

void BWindow::DeliverMouseUp(BView* view, BPoint where)
{
    if (view != nullptr && view->Window() == this)
        view->MouseUp(where);
}

void BWindow::DeliverKeyDown(BView* view, const char* bytes)
{
    if (bytes == nullptr || bytes[0] == '\0')
        return;
    if (bytes[0] == B_TAB) {
        // Tab moves the focus to the next navigable view, in tree order.
        std::vector<BView*> order;
        collect_navigable(fRoot, order);
        if (order.empty())
            return;
        // With three views in order, the focus goes from the first to the second and from the
        // third back to the first. If the focus is not in the list, the first view gets it.
        auto it = std::find(order.begin(), order.end(), fFocus);
        // Through MakeFocus, which a view may extend to act on taking the focus.
        (it == order.end() || ++it == order.end() ? order.front() : *it)->MakeFocus(true);
        return;
    }
    if (view == nullptr)
        view = fFocus;
    if (view == nullptr || view->Window() != this)
        return;
    BMessage message(B_KEY_DOWN);
    message.AddString("bytes", bytes);
    message.AddInt32("key", static_cast<unsigned char>(bytes[0]));
    BMessage* previous = CurrentMessage();
    SetCurrentMessage(&message);
    view->KeyDown(bytes, static_cast<int32>(std::strlen(bytes)));
    SetCurrentMessage(previous);
}

void BWindow::DeliverFrame(BRect frame)
{
    // Both tests need the old frame, so they come before fFrame is overwritten.
    bool moved = frame.LeftTop() != fFrame.LeftTop();
    bool resized = frame.Width() != fFrame.Width() || frame.Height() != fFrame.Height();
    fFrame = frame;
    if (resized) {
        fRoot->ResizeTo(frame.Width(), frame.Height());
        FrameResized(frame.Width(), frame.Height());
    }
    if (moved)
        FrameMoved(frame.LeftTop());
    if (moved || resized)
        Changed();
}

void BWindow::DeliverCloseRequest()
{
    PostMessage(B_QUIT_REQUESTED);
}

void BWindow::ViewChanged(BView*)
{
    RequestRefresh();
}

void BWindow::ViewRemoved(BView* view)
{
    // Walking up from the focus shows whether it is the view itself or lies below it, so hiding or
    // removing a parent clears the focus too.
    for (BView* v = fFocus; v != nullptr; v = v->Parent()) {
        if (v == view) {
            fFocus = nullptr;
            break;
        }
    }
    RequestRefresh();
}

void BWindow::SetFocusView(BView* view)
{
    if (view == fFocus)
        return;
    fFocus = view;
    Changed();
}

void BWindow::Changed()
{
    ++fChangeCount;
    RequestRefresh();
}

void BWindow::RequestRefresh()
{
    // Only the call that flips the flag posts a task, so fifty changes in a row cost one
    // Refresh().
    if (fRefreshPending.exchange(true))
        return;
    std::lock_guard lock(fServeMutex);
    if (!fServed) {
        fRefreshPending.store(false);  // StartServing refreshes anyway
        return;
    }
    window_system()->PostWindowTask(this, [token = Token()] {
        if (BLooper* looper = gf::roster_lock(token)) {
            static_cast<BWindow*>(looper)->Refresh();
            looper->Unlock();
        }
    });
}

void BWindow::Refresh()
{
    // Cleared before drawing, so a change reported from here on posts a new task instead of being
    // lost.
    fRefreshPending.store(false);
    fRoot->DrawPendingUpdates();
    if (WindowSystem* system = window_system())
        system->RefreshWindow(this);
    fRoot->ForgetPendingUpdates();
}
