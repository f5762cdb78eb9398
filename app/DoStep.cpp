// The step driver: what each wizard step shows, and the import and export work.
#include "App_Bookmarks.h"

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <Browsers.h>
#include <BubbleHelper.h>
#include <Entry.h>
#include <ExplorerHandler.h>
#include <LayeredGroup.h>
#include <MBorder.h>
#include <MProgressBar.h>
#include <MRadioGroup.h>
#include <MStringView.h>
#include <MTextControl.h>
#include <MediaButtons.h>
#include <NetPositiveHandler.h>
#include <NetscapeHandler.h>
#include <Path.h>

#include <BarberPole.h>
#include <BookmarkCLV.h>
#include <BookmarkItem.h>
#include <Win_Bookmarks.h>

#include "HelpText.h"

namespace {

bool Unset(const BPath& path)
{
    return path.InitCheck() == B_NO_INIT;
}

const char* TextOf(const BPath& path)
{
    return path.Path() != nullptr ? path.Path() : "";
}

// Through a link too: a link to nowhere is no store.
bool Exists(const char* location)
{
    return BEntry(location, true).Exists();
}

// The folder-tree stores keep the busy bar spinning while they are read.
bool SpinsDuringImport(int32 browser)
{
    return browser == BROWSER_NETPOSITIVE || browser == BROWSER_EXPLORER;
}

ImportExportHandler* MakeHandler(int32 browser)
{
    switch (browser) {
    case BROWSER_NETPOSITIVE:
        return new NetPositiveHandler();
    case BROWSER_NETSCAPE:
        return new NetscapeHandler();
    case BROWSER_EXPLORER:
        return new ExplorerHandler();
    default:
        return nullptr;  // Opera has a default location and nothing else
    }
}

void SetLabel(MBorder* border, const char* text)
{
    border->SetLabel(text);
    border->Invalidate();
}

}  // namespace

void App_Bookmarks::DoStep(int32 step, bool updateWindow)
{
    if (step < 0 || step > 4)
        return;
    if (updateWindow)
        UpdateWindow(step);
    if (step == 2)
        Import();
    else if (step == 3)
        Export();
}

void App_Bookmarks::UpdateWindow(int32 step)
{
    if (!Win_Bookmarks::LockMain())
        return;

    Win_Main->pages->ActivateLayer(step <= 2 ? step : 3);

    // Steps 3 and 4 share their tooltips: "Select Bookmarks to export" and "Finished.".
    const int32 back = step <= 3 ? step : step - 1;
    const int32 forward = step <= 3 ? step + 2 : step + 1;
    bubbleHelper->SetHelp(Win_Main->backButton, helpText[back]);
    bubbleHelper->SetHelp(Win_Main->forwardButton, helpText[forward]);

    if (step == 1) {
        BookHandler->importBrowser = Win_Main->importFrom->SelectedIndex();
        BookHandler->exportBrowser = Win_Main->exportTo->SelectedIndex();
        importChoice = BookHandler->importBrowser;
        exportChoice = BookHandler->exportBrowser;
    }

    if (Unset(BookHandler->sourcePath))
        ApplySourceDefault();
    else
        Win_Main->sourceControl->SetText(TextOf(BookHandler->sourcePath));
    if (Unset(BookHandler->destinationPath))
        ApplyDestinationDefault();
    else
        Win_Main->destinationControl->SetText(TextOf(BookHandler->destinationPath));

    if (step == 0) {
        Win_Main->backButton->SetEnabled(false);
        // Choosing browsers is always possible, also after a visit to step 1.
        Win_Main->forwardButton->SetEnabled(true);
    } else if (step == 1) {
        Win_Main->backButton->SetEnabled(true);
        Win_Main->forwardButton->SetEnabled(sourceChosen && destinationChosen);
    } else if (step == 4) {
        Win_Main->forwardButton->SetEnabled(false);
    }

    Win_Bookmarks::UnlockMain();
}

void App_Bookmarks::ApplySourceDefault()
{
    switch (importChoice) {
    case BROWSER_NETPOSITIVE:
    case BROWSER_OPERA: {
        const char* location = importChoice == BROWSER_NETPOSITIVE ? PATH_NETPOSITIVE : PATH_OPERA;
        Win_Main->sourceControl->SetText(location);
        // A default that is not there would only import from nowhere: it
        // stays a hint until the user picks the store.
        if (Exists(location)) {
            BookHandler->sourcePath.SetTo(location, nullptr, false);
            sourceChosen = true;
        }
        break;
    }
    case BROWSER_NETSCAPE:
        Win_Main->sourceControl->SetText(PATH_NETSCAPE);
        break;
    case BROWSER_EXPLORER:
        Win_Main->sourceControl->SetText(PATH_EXPLORER);
        break;
    default:
        break;
    }
}

void App_Bookmarks::ApplyDestinationDefault()
{
    switch (exportChoice) {
    case BROWSER_NETPOSITIVE:
        Win_Main->destinationControl->SetText(PATH_NETPOSITIVE);
        // A real folder, but it only counts as chosen once picked in its panel;
        // one that is not there is a hint only.
        if (Exists(PATH_NETPOSITIVE))
            BookHandler->destinationPath.SetTo(PATH_NETPOSITIVE, nullptr, false);
        break;
    case BROWSER_NETSCAPE:
        Win_Main->destinationControl->SetText(PATH_NETSCAPE);
        break;
    case BROWSER_EXPLORER:
        Win_Main->destinationControl->SetText(PATH_EXPLORER);
        break;
    default:
        break;
    }
}

void App_Bookmarks::ClearSelectionList()
{
    // Emptied under the lock before the records go, so that no click can
    // reach a destroyed or half-made record. A window that is gone can reach
    // nothing; its rows then wait for the application's end.
    if (!Win_Bookmarks::LockMain())
        return;
    Win_Main->bookmarkList->MakeEmpty();
    for (BookmarkItem* row : listRows)
        delete row;
    listRows.clear();
    Win_Bookmarks::UnlockMain();
}

void App_Bookmarks::Import()
{
    const bool spins = SpinsDuringImport(importChoice);
    ClearSelectionList();
    if (Win_Bookmarks::LockMain()) {
        if (spins)
            Win_Main->activityLayers->ActivateLayer(0);
        else if (importChoice == BROWSER_NETSCAPE || importChoice == BROWSER_OPERA)
            Win_Main->activityLayers->ActivateLayer(1);
        // Resuming its thread needs no lock, but the window may be gone.
        if (spins)
            Win_Main->busyBar->Start();
        Win_Bookmarks::UnlockMain();
    }

    // The new handler is made before the old one goes.
    importHandler.reset(MakeHandler(importChoice));

    BookHandler->ClearRecords();

    if (importHandler != nullptr)
        importHandler->Import(&BookHandler->sourcePath);

    if (!Win_Bookmarks::LockMain())
        return;
    const int32 count = BookHandler->CountRecords();
    listRows.reserve(count);
    for (int32 i = 0; i < count; i++) {
        currentBookmark = BookHandler->RecordAt(i);
        BookmarkItem* row = new BookmarkItem(currentBookmark->url, currentBookmark->title,
            currentBookmark->isDir, currentBookmark->IsSelected(), currentBookmark->level);
        listRows.push_back(row);
        Win_Main->bookmarkList->AddItem(row);
    }
    currentBookmark = nullptr;
    if (spins) {
        Win_Main->busyBar->Stop();
        Win_Main->busyBar->Invalidate();
    }
    SetLabel(Win_Main->listBorder, "Ready.");
    Win_Bookmarks::UnlockMain();
}

void App_Bookmarks::Export()
{
    if (Win_Bookmarks::LockMain()) {
        Win_Main->activityLayers->ActivateLayer(1);
        SetLabel(Win_Main->listBorder, "Exporting...");
        Win_Bookmarks::UnlockMain();
    }

    exportHandler.reset(MakeHandler(exportChoice));

    // The walk climbs and descends the path it is given; the stored one stays.
    BPath destination(BookHandler->destinationPath.Path(), nullptr, false);
    if (exportHandler != nullptr)
        exportHandler->Export(&destination);

    if (Win_Bookmarks::LockMain()) {
        Win_Main->resultPath->SetText(TextOf(BookHandler->destinationPath));
        Win_Bookmarks::UnlockMain();
    }
    PostMessage(MSG_FWD);
}
