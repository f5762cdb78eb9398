/*
 * Runs open and save panels through the installed window system and reports the outcome as a
 * message to a target. Show() hands over a snapshot of the settings; the answer comes back by
 * panel id through file_panel_choose() or file_panel_cancel(), which find the panel and let
 * Answer() build and send the message. sPanelsMutex guards the table of panels and fMutex one
 * panel's state. An answer takes them in that order, so code holding fMutex must not take
 * sPanelsMutex.
 */
#include "FilePanel.h"

#include <AppDefs.h>
#include <Application.h>
#include <Entry.h>
#include <Message.h>
#include <UserHome.h>

#include <atomic>
#include <cstdio>
#include <map>

#include <WindowSystem.h>

namespace {
// Panels by id, so that a late answer for a deleted panel is dropped safely.
std::mutex sPanelsMutex;
std::map<int32, BFilePanel*> sPanels;
std::atomic<int32> sNextPanelId { 1 };
}  // namespace

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
    uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message, BRefFilter*, bool,
    bool hideWhenDone)
    : fId(sNextPanelId.fetch_add(1))
    , fMode(mode)
    , fNodeFlavors(nodeFlavors == 0 ? uint32(B_FILE_NODE) : nodeFlavors)
    , fMultiple(allowMultipleSelection)
    , fHideWhenDone(hideWhenDone)
    , fTarget(target != nullptr ? *target : be_app_messenger)
    , fMessage(new BMessage(message != nullptr
              ? *message
              : BMessage(mode == B_SAVE_PANEL ? B_SAVE_REQUESTED : B_REFS_RECEIVED)))
{
    if (directory != nullptr && directory->path() != nullptr)
        fDirectory = directory->path();
    std::lock_guard lock(sPanelsMutex);
    // Registered last, because from here on an answer can reach the panel and needs its fields
    // set.
    sPanels.emplace(fId, this);
}

BFilePanel::~BFilePanel()
{
    {
        std::lock_guard lock(sPanelsMutex);
        // Comes first in the teardown. An answer in progress holds sPanelsMutex, so this waits for
        // it, and later answers no longer find the panel.
        sPanels.erase(fId);
    }
    bool showing;
    {
        std::lock_guard lock(fMutex);
        showing = fShowing;
    }
    if (showing) {
        if (WindowSystem* system = window_system())
            system->HideFilePanel(fId);
    }
    delete fMessage;
}

// The caller must hold fMutex, as Show() does; locking it again here would deadlock.
FilePanelRequest BFilePanel::MakeRequest() const
{
    FilePanelRequest request;
    request.id = fId;
    // True only when directories are wanted and files are not; with both flags set it stays false.
    request.directories
        = (fNodeFlavors & B_DIRECTORY_NODE) != 0 && (fNodeFlavors & B_FILE_NODE) == 0;
    request.multiple = fMultiple;
    request.directory = fDirectory.empty() ? user_home_folder() : fDirectory;
    request.title = fTitle;
    request.save = fMode == B_SAVE_PANEL;
    request.saveText = fSaveText;
    request.filters = fFilters;
    request.makesFolders = fMakesFolders;
    return request;
}

void BFilePanel::Show()
{
    FilePanelRequest request;
    {
        std::lock_guard lock(fMutex);
        // Set before the window system is called, so that an answer arriving during that call can
        // clear it again.
        fShowing = true;
        request = MakeRequest();
    }
    WindowSystem* system = window_system();
    if (system == nullptr) {
        std::fprintf(stderr, "BFilePanel: no window system installed\n");
        // Answers with a cancel, so the target still hears back and fShowing is cleared. fMutex
        // has to be free here, because Answer() takes it.
        file_panel_cancel(fId);
        return;
    }
    system->ShowFilePanel(request);
}

void BFilePanel::Hide()
{
    {
        std::lock_guard lock(fMutex);
        // A panel that is already hidden, by its answer for instance, needs no second request to
        // the window system.
        if (!fShowing)
            return;
        fShowing = false;
    }
    if (WindowSystem* system = window_system())
        system->HideFilePanel(fId);
}

bool BFilePanel::IsShowing() const
{
    std::lock_guard lock(fMutex);
    return fShowing;
}

void BFilePanel::SetPanelDirectory(const char* path)
{
    std::lock_guard lock(fMutex);
    // Affects the next Show() only, as an open panel works from the request it was given. An empty
    // folder makes that request start in the user's home folder.
    fDirectory = path != nullptr ? path : "";
}

void BFilePanel::SetPanelDirectory(const entry_ref* ref)
{
    SetPanelDirectory(ref != nullptr ? ref->path() : nullptr);
}

std::string BFilePanel::PanelDirectory() const
{
    std::lock_guard lock(fMutex);
    return fDirectory;
}

void BFilePanel::SetTitle(const char* title)
{
    std::lock_guard lock(fMutex);
    fTitle = title != nullptr ? title : "";
}

std::string BFilePanel::Title() const
{
    std::lock_guard lock(fMutex);
    return fTitle;
}

void BFilePanel::SetTarget(BMessenger target)
{
    std::lock_guard lock(fMutex);
    // Takes effect even while the panel is open, since Answer() reads the target when the answer
    // arrives.
    fTarget = target;
}

BMessenger BFilePanel::Messenger() const
{
    std::lock_guard lock(fMutex);
    return fTarget;
}

void BFilePanel::SetMessage(BMessage* message)
{
    std::lock_guard lock(fMutex);
    delete fMessage;
    // The panel keeps its own copy; nullptr brings back the default code for its mode.
    fMessage = new BMessage(message != nullptr
            ? *message
            : BMessage(fMode == B_SAVE_PANEL ? B_SAVE_REQUESTED : B_REFS_RECEIVED));
}

void BFilePanel::SetSaveText(const char* text)
{
    std::lock_guard lock(fMutex);
    fSaveText = text != nullptr ? text : "";
}

std::string BFilePanel::SaveText() const
{
    std::lock_guard lock(fMutex);
    return fSaveText;
}

void BFilePanel::SetFilters(std::vector<std::string> filters)
{
    std::lock_guard lock(fMutex);
    fFilters = std::move(filters);
}

std::vector<std::string> BFilePanel::Filters() const
{
    std::lock_guard lock(fMutex);
    return fFilters;
}

void BFilePanel::SetMakesFolders(bool makes)
{
    std::lock_guard lock(fMutex);
    fMakesFolders = makes;
}

bool BFilePanel::MakesFolders() const
{
    std::lock_guard lock(fMutex);
    return fMakesFolders;
}

// The path must contain a slash, which file_panel_choose() ensures by taking only absolute paths.
void BFilePanel::AddSavedEntry(BMessage* answer, const char* path) const
{
    const std::string chosen = path;
    const size_t slash = chosen.rfind('/');
    // "/home/a.txt" splits into "/home" and "a.txt". For "/a.txt" the slash is at 0 and the part
    // before it would be empty, so the root is named outright.
    const std::string folder = slash == 0 ? "/" : chosen.substr(0, slash);
    entry_ref directory(folder.c_str());
    answer->AddRef("directory", &directory);
    answer->AddString("name", chosen.substr(slash + 1).c_str());
}

void BFilePanel::Answer(const char* path)
{
    BMessage answer;
    BMessenger target;
    {
        std::lock_guard lock(fMutex);
        if (path != nullptr) {
            // Fills in a copy, so the stored message stays unchanged for the next answer.
            answer = *fMessage;
            if (fMode == B_SAVE_PANEL) {
                AddSavedEntry(&answer, path);
            } else {
                entry_ref ref(path);
                answer.AddRef("refs", &ref);
            }
            // Without fHideWhenDone the panel still counts as showing after a choice.
            if (fHideWhenDone)
                fShowing = false;
        } else {
            answer.what = B_CANCEL;
            // Tells the target which message a choice would have sent, so that it can tell its
            // panels apart by code.
            answer.AddInt32("old_what", static_cast<int32>(fMessage->what));
            fShowing = false;
        }
        target = fTarget;
    }
    // Sent after fMutex is released, using the target copied under it, so posting does not hold up
    // other users of the panel.
    target.SendMessage(&answer);
}

status_t file_panel_choose(int32 id, const char* path)
{
    if (path == nullptr || path[0] != '/')
        return B_BAD_VALUE;
    std::lock_guard lock(sPanelsMutex);
    auto it = sPanels.find(id);
    if (it == sPanels.end())
        return B_BAD_VALUE;
    // The table stays locked during the answer, which keeps the panel from being destroyed under
    // it.
    it->second->Answer(path);
    return B_OK;
}

status_t file_panel_cancel(int32 id)
{
    std::lock_guard lock(sPanelsMutex);
    auto it = sPanels.find(id);
    if (it == sPanels.end())
        return B_BAD_VALUE;
    // A null path is how Answer() recognises a cancel.
    it->second->Answer(nullptr);
    return B_OK;
}
