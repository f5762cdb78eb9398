#include "App_Bookmarks.h"

#include <cstdio>
#include <cstring>

#include <BookmarkHandler.h>
#include <BubbleHelper.h>
#include <Entry.h>
#include <FilePanel.h>
#include <ImportExportHandler.h>
#include <Message.h>
#include <Path.h>
#include <Stores.h>

#include <AlertBoxes.h>
#include <Alerts.h>
#include <BookmarkItem.h>
#include <Win_Bookmarks.h>

#include "HelpText.h"

const char* const APP_SIGNATURE = "application/x-vnd.quorrin-Gleanfold";
const char* const APP_DESKTOP_ID = "com.quorrin.Gleanfold";

namespace {
// The conversion's alerts are shown in boxes for as long as the application lives.
AlertBoxes sAlertBoxes;
AlertSink* sAlertsBefore = nullptr;
}  // namespace

App_Bookmarks::App_Bookmarks()
    : MApplication(APP_SIGNATURE)
    , sourcePanel(nullptr)
    , destinationPanel(nullptr)
    , bubbleHelper(nullptr)
    , lastError(B_OK)
    , step(0)
    , importChoice(kFirstImportStore)
    , exportChoice(kFirstExportStore)
    , currentBookmark(nullptr)
    , sourceChosen(false)
    , destinationChosen(false)
{
    errorText[0] = '\0';
    sAlertsBefore = set_alert_sink(&sAlertBoxes);
    Win_Main = new Win_Bookmarks();
    bubbleHelper = new BubbleHelper();
    BookHandler = new BookmarkHandler();
    BookHandler->importBrowser = kFirstImportStore;
    BookHandler->exportBrowser = kFirstExportStore;

    // The window is not shown yet, so its controls need no lock.
    Win_Main->SelectBrowsers(BookHandler->importBrowser, BookHandler->exportBrowser);

    Win_Main->SetHelp(bubbleHelper, WizardControl::ImportFrom, "Browser to import from");
    Win_Main->SetHelp(bubbleHelper, WizardControl::ExportTo, "Browser to export to");
    Win_Main->SetHelp(bubbleHelper, WizardControl::SourceButton, "Select Source");
    Win_Main->SetHelp(bubbleHelper, WizardControl::DestinationButton, "Select Destination");
    Win_Main->SetHelp(bubbleHelper, WizardControl::Back, helpText[0]);
    Win_Main->SetHelp(bubbleHelper, WizardControl::Forward, helpText[2]);
    Win_Main->SetHelp(bubbleHelper, WizardControl::Quit, "Quit Application");

    Win_Main->Show();
}

App_Bookmarks::~App_Bookmarks()
{
    // The message loop has ended and the window is gone: nothing can reach
    // the rows, the panels or the handlers any more.
    listRows.Clear();
    delete sourcePanel;
    delete destinationPanel;
    importHandler.reset();
    exportHandler.reset();
    delete bubbleHelper;
    delete BookHandler;
    BookHandler = nullptr;
    Win_Main = nullptr;
    set_alert_sink(sAlertsBefore);
}

void App_Bookmarks::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case MSG_FWD:
        step = step < 4 ? step + 1 : 4;
        // The export runs with the list page still in view; it moves on itself.
        if (step == 3)
            DoStep(3, false);
        else
            DoStep(step, true);
        break;
    case MSG_RWD:
        step = step > 0 ? step - 1 : 0;
        DoStep(step, true);
        break;
    case MSG_STP:
        PostMessage(B_QUIT_REQUESTED);
        break;
    case B_QUIT_REQUESTED:
        if (QuitRequested())
            Quit();
        break;
    case MSG_SRC_REQUEST:
        OpenPanel(true);
        break;
    case MSG_DST_REQUEST:
        OpenPanel(false);
        break;
    case MSG_SRC_REFS:
        TakeLocation(message, true);
        break;
    case MSG_DST_REFS:
        TakeLocation(message, false);
        break;
    case MSG_PREVIEW:
        // Only while the list is shown; an export under way decides itself.
        if (step == 2)
            Preview();
        break;
    default:
        BApplication::MessageReceived(message);
        break;
    }
}

void App_Bookmarks::OpenPanel(bool source)
{
    const Store* store
        = find_store(source ? BookHandler->importBrowser : BookHandler->exportBrowser);
    // A code no store has chooses a folder, as the folder-tree stores do.
    const StorePanel wanted = store != nullptr
        ? store_panel(*store, source)
        : StorePanel { StorePanelKind::Folder, B_DIRECTORY_NODE, nullptr, nullptr };
    BMessage choice(source ? MSG_SRC_REFS : MSG_DST_REFS);
    const bool save = wanted.kind == StorePanelKind::SaveFile;
    BFilePanel* panel = new BFilePanel(save ? B_SAVE_PANEL : B_OPEN_PANEL, &be_app_messenger,
        nullptr, wanted.nodeFlavors, false, &choice, nullptr, false, true);
    // Both panels look alike; the title says which location is being chosen.
    panel->SetTitle(source ? "Gleanfold: Source" : "Gleanfold: Destination");
    if (wanted.filter != nullptr)
        panel->SetFilters({ wanted.filter });
    // A source must exist already; only a destination folder may be made here.
    panel->SetMakesFolders(!source);

    // Only the latest panel counts; an older one still open goes away.
    BFilePanel*& slot = source ? sourcePanel : destinationPanel;
    delete slot;
    slot = panel;

    const BPath& location = source ? BookHandler->sourcePath : BookHandler->destinationPath;
    if (location.InitCheck() != B_NO_INIT && location.Path() != nullptr)
        panel->SetPanelDirectory(location.Path());
    if (save)
        PrepareSavePanel(panel, location, wanted.offeredName);
    panel->Show();
}

void App_Bookmarks::PrepareSavePanel(
    BFilePanel* panel, const BPath& location, const char* offeredName)
{
    // A destination file may not exist yet: the panel opens beside the
    // chosen file, or offers the store's usual name.
    panel->SetSaveText(offeredName);
    if (location.InitCheck() == B_NO_INIT || location.Path() == nullptr)
        return;
    BEntry entry(location.Path());
    if (entry.InitCheck() != B_OK || entry.IsDirectory())
        return;
    BPath folder;
    if (location.GetParent(&folder) == B_OK)
        panel->SetPanelDirectory(folder.Path());
    panel->SetSaveText(location.Leaf());
}

status_t App_Bookmarks::ChosenRef(BMessage* message, entry_ref* ref)
{
    const status_t status = message->FindRef("refs", 0, ref);
    if (status == B_OK)
        return B_OK;
    // A save panel answers with the folder and the name typed into it.
    entry_ref directory;
    std::string name;
    if (message->FindRef("directory", 0, &directory) != B_OK
        || message->FindString("name", &name) != B_OK || directory.path() == nullptr)
        return status;
    BPath path(directory.path(), name.c_str());
    return path.InitCheck() == B_OK ? ref->set_path(path.Path()) : path.InitCheck();
}

void App_Bookmarks::TakeLocation(BMessage* message, bool source)
{
    BFilePanel*& panel = source ? sourcePanel : destinationPanel;
    delete panel;
    panel = nullptr;

    entry_ref ref;
    lastError = ChosenRef(message, &ref);
    if (lastError != B_OK) {
        ShowError("Directory not found !");
        return;
    }
    BEntry entry(&ref, false);
    BPath path;
    if (entry.InitCheck() != B_OK) {
        lastError = entry.InitCheck();
        ShowPathError(source ? "Could not get Path!" : "Could not get Destination-Path!", path);
        return;
    }
    lastError = entry.GetPath(&path);
    if (lastError != B_OK) {
        ShowPathError(
            source ? "Could not get Source-Path!" : "Could not get Destination-Path!", path);
        return;
    }

    if (source) {
        // Refused at once, rather than by the import's alert after forward;
        // the source chosen before, if any, stays.
        if (!SourceLooksRight(path)) {
            if (Win_Bookmarks::LockMain()) {
                Win_Main->SetLocationStatus(LocationStatus().c_str());
                Win_Bookmarks::UnlockMain();
            }
            return;
        }
        BookHandler->sourcePath = path;
        sourceChosen = true;
    } else {
        BookHandler->destinationPath = path;
        destinationChosen = true;
    }
    DoStep(step, true);
}

bool App_Bookmarks::SourceLooksRight(const BPath& path)
{
    sourceRefusal.clear();
    const Store* store = find_store(BookHandler->importBrowser);
    std::string reason;
    if (store == nullptr || path.Path() == nullptr
        || store_looks_like(*store, path.Path(), &reason))
        return true;
    sourceRefusal = std::string("Not taken: ") + path.Leaf() + ": " + reason + ".";
    return false;
}

void App_Bookmarks::ShowError(const char* text)
{
    snprintf(errorText, sizeof(errorText), "%s", text);
    ThrowError(errorText);
}

void App_Bookmarks::ShowPathError(const char* heading, const BPath& path)
{
    // The path object is still empty whenever this is reached: it shows as "".
    snprintf(errorText, sizeof(errorText), "%s\nPath: %s\nError:%s", heading,
        path.Path() != nullptr ? path.Path() : "", strerror(lastError));
    ThrowError(errorText);
}
