// The step driver: what each wizard step shows, and the import and export work.
#include "App_Bookmarks.h"

#include <algorithm>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <DefaultTicks.h>
#include <FolderWalks.h>
#include <ImportExportHandler.h>
#include <Path.h>
#include <Stores.h>
#include <TraceOutput.h>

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

}  // namespace

void App_Bookmarks::DoStep(int32 step, bool updateWindow)
{
    if (step < 0 || step > 4)
        return;
    if (updateWindow)
        UpdateWindow(step);
    if (step == 2) {
        Import();
        Preview();
    } else if (step == 3)
        Export();
}

void App_Bookmarks::UpdateWindow(int32 step)
{
    if (!Win_Bookmarks::LockMain())
        return;

    Win_Main->ShowPage(step <= 2 ? step : 3);

    // Steps 3 and 4 share their tooltips: "Select Bookmarks to export" and "Finished.".
    const int32 back = step <= 3 ? step : step - 1;
    const int32 forward = step <= 3 ? step + 2 : step + 1;
    Win_Main->SetHelp(bubbleHelper, WizardControl::Back, helpText[back]);
    Win_Main->SetHelp(bubbleHelper, WizardControl::Forward, helpText[forward]);

    if (step == 1) {
        Win_Main->GetChosenBrowsers(&BookHandler->importBrowser, &BookHandler->exportBrowser);
        // A refusal was that store's; another one judges the next choice afresh.
        if (BookHandler->importBrowser != importChoice)
            sourceRefusal.clear();
        importChoice = BookHandler->importBrowser;
        exportChoice = BookHandler->exportBrowser;
    }

    if (Unset(BookHandler->sourcePath))
        ApplySourceDefault();
    else
        Win_Main->ShowSource(TextOf(BookHandler->sourcePath));
    if (Unset(BookHandler->destinationPath))
        ApplyDestinationDefault();
    else
        Win_Main->ShowDestination(TextOf(BookHandler->destinationPath));

    Win_Main->SetLocationStatus(LocationStatus().c_str());

    if (step == 0) {
        Win_Main->SetBackEnabled(false);
        // Choosing browsers is always possible, also after a visit to step 1.
        Win_Main->SetForwardEnabled(true);
    } else if (step == 1) {
        Win_Main->SetBackEnabled(true);
        Win_Main->SetForwardEnabled(sourceChosen && destinationChosen);
    } else if (step == 4) {
        Win_Main->SetForwardEnabled(false);
    }

    Win_Bookmarks::UnlockMain();
}

void App_Bookmarks::ApplySourceDefault()
{
    const Store* store = find_store(importChoice);
    if (store == nullptr)
        return;
    const StoreDefault location = store_default(*store);
    // A default that is not there would only import from nowhere: it stays a
    // hint until the user picks the store.
    if (location.exists) {
        Win_Main->ShowSource(location.location.c_str());
        BookHandler->sourcePath.SetTo(location.location.c_str(), nullptr, false);
        sourceChosen = true;
    } else {
        Win_Main->ShowSourceHint(location.location.c_str());
    }
}

void App_Bookmarks::ApplyDestinationDefault()
{
    // A store without a handler cannot be written: it offers no destination.
    const Store* store = find_store(exportChoice);
    if (store == nullptr || store->makeHandler == nullptr)
        return;
    const StoreDefault location = store_default(*store);
    // A real place, but it only counts as chosen once picked in its panel;
    // one that is not there is a hint only.
    if (location.exists) {
        Win_Main->ShowDestination(location.location.c_str());
        BookHandler->destinationPath.SetTo(location.location.c_str(), nullptr, false);
    } else {
        Win_Main->ShowDestinationHint(location.location.c_str());
    }
}

std::string App_Bookmarks::LocationStatus() const
{
    const Store* source = find_store(importChoice);
    const Store* destination = find_store(exportChoice);
    const std::string sourceWanted
        = std::string("the source ") + (source != nullptr ? store_kind_word(*source) : "folder");
    const std::string destinationWanted = std::string("the destination ")
        + (destination != nullptr ? store_kind_word(*destination) : "folder");
    std::string status = sourceRefusal;
    if (!status.empty())
        status += " ";
    if (!sourceChosen && !destinationChosen)
        status += "Choose " + sourceWanted + " and " + destinationWanted + ".";
    else if (!sourceChosen)
        status += "Choose " + sourceWanted + ".";
    else if (!destinationChosen)
        status += "Choose " + destinationWanted + ".";
    else if (sourceRefusal.empty())
        status += "Both chosen: forward reads the source.";
    return status;
}

void App_Bookmarks::ClearSelectionList()
{
    // Emptied under the lock before the records go, so that no click can
    // reach a destroyed or half-made record. A window that is gone can reach
    // nothing; its rows then wait for the application's end.
    if (!Win_Bookmarks::LockMain())
        return;
    Win_Main->EmptyList();
    listRows.Clear();
    Win_Bookmarks::UnlockMain();
}

void App_Bookmarks::Import()
{
    const Store* store = find_store(importChoice);
    const bool spins = store != nullptr && store->importActivity == StoreActivity::Spinning;
    ClearSelectionList();
    if (Win_Bookmarks::LockMain()) {
        // Nothing to go on with until the list shows what there is to copy.
        Win_Main->SetForwardEnabled(false);
        // Resuming the busy bar's thread needs no lock, but the window may be gone.
        if (spins)
            Win_Main->StartSpinning();
        else if (store != nullptr)
            Win_Main->ShowProgressBar();
        Win_Bookmarks::UnlockMain();
    }

    importHandler = make_store_handler(importChoice);

    BookHandler->ClearRecords();

    // Forward is shut until a source is taken, but a posted step may come
    // first: without a source there is nothing to read.
    if (importHandler != nullptr && BookHandler->sourcePath.Path() != nullptr)
        importHandler->Import(&BookHandler->sourcePath);
    flush_trace_output();
    // The ticks follow the pair chosen now: read again after a step back, the
    // list starts afresh.
    const Store* destination = find_store(exportChoice);
    untick_what_cannot_open(
        *BookHandler, destination != nullptr && destination->keepsFirefoxQueries);

    if (!Win_Bookmarks::LockMain())
        return;
    // The rows show the records' texts in place; ClearSelectionList empties
    // the list before the records go. A long list's rows are made on the
    // walk's threads at once, while nothing else runs.
    listRows.AddEach(
        static_cast<size_t>(BookHandler->CountRecords()),
        [](size_t i) -> const Bookmark& { return *BookHandler->RecordAt(static_cast<int32>(i)); },
        static_cast<size_t>(std::max<int32>(walk_threads(), 1)));
    currentBookmark = nullptr;
    mark_repeats(listRows.Rows());
    Win_Main->FillList(listRows.Rows());
    if (spins)
        Win_Main->StopSpinning();
    Win_Main->ShowListReady();
    Win_Bookmarks::UnlockMain();
}

void App_Bookmarks::Preview()
{
    if (Win_Bookmarks::LockMain()) {
        // What this preview finds answers every change of the ticks so far.
        Win_Main->TakePreviewWanted();
        Win_Bookmarks::UnlockMain();
    }
    // Read here, on the application's thread, so that the window goes on
    // answering; only the marks are set under its lock.
    std::unique_ptr<ImportExportHandler> handler = make_store_handler(exportChoice);
    ExportPreview preview;
    if (handler == nullptr || BookHandler->destinationPath.Path() == nullptr
        || !handler->Preview(BookHandler->destinationPath, &preview))
        preview.clear();
    if (!Win_Bookmarks::LockMain())
        return;
    Win_Main->ShowPreview(preview);
    Win_Bookmarks::UnlockMain();
}

void App_Bookmarks::Export()
{
    if (Win_Bookmarks::LockMain()) {
        Win_Main->ShowProgressBar();
        Win_Main->SetActivityLabel("Exporting...");
        Win_Bookmarks::UnlockMain();
    }

    exportHandler = make_store_handler(exportChoice);

    // The walk climbs and descends the path it is given; the stored one stays.
    BPath destination(BookHandler->destinationPath.Path(), nullptr, false);
    BookHandler->BeginExport();
    if (exportHandler != nullptr)
        exportHandler->Export(&destination);
    BookHandler->EndExport();
    flush_trace_output();

    if (Win_Bookmarks::LockMain()) {
        Win_Main->ShowResult(TextOf(BookHandler->destinationPath));
        Win_Main->ShowOutcome(BookHandler->ImportCounts(), BookHandler->ExportCounts());
        Win_Bookmarks::UnlockMain();
    }
    PostMessage(MSG_FWD);
}
