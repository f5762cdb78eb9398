#pragma once
// The wizard's one window: four pages stacked in one place above a row of
// buttons. The window builds its views and passes quit requests on; the step
// driver, the application and the export walk change what it shows through
// the calls below, holding the window's lock.

#include <atomic>
#include <memory>
#include <vector>

#include <ExportPreview.h>

#include <MWindow.h>
#include <Messenger.h>

class BookmarkItem;
class BubbleHelper;
struct ExportTally;
struct ImportTally;
struct WizardViews;

// The controls that carry a tooltip.
enum class WizardControl {
    ImportFrom,
    ExportTo,
    SourceButton,
    DestinationButton,
    Back,
    Forward,
    Quit,
};

class Win_Bookmarks : public MWindow {
public:
    // Made by the application, which must exist: every button posts to it.
    Win_Bookmarks();
    ~Win_Bookmarks() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

    // Locks the wizard window if it still exists. Other threads lock it this
    // way rather than through Win_Main, which the user may have closed.
    static bool LockMain();
    // Only while LockMain() holds the lock.
    static void UnlockMain();

    // Every call below is made holding the window's lock, or before the
    // window is first shown.

    // The browsers the radio groups show chosen, by their codes; a code they
    // do not offer leaves its group as it is.
    void SelectBrowsers(int32 importCode, int32 exportCode);
    void GetChosenBrowsers(int32* importCode, int32* exportCode) const;
    void SetHelp(BubbleHelper* helper, WizardControl control, const char* text);

    // Page 0 chooses the browsers, 1 the locations, 2 the bookmarks, 3 tells the result.
    void ShowPage(int32 page);
    void SetBackEnabled(bool enabled);
    void SetForwardEnabled(bool enabled);
    // What each location field shows: a path, chosen or found where the
    // browser keeps it.
    void ShowSource(const char* path);
    void ShowDestination(const char* path);
    // An empty field whose greyed placeholder only shows where to look.
    void ShowSourceHint(const char* hint);
    void ShowDestinationHint(const char* hint);
    // The line under the fields: what is still to choose, or why a choice was refused.
    void SetLocationStatus(const char* text);

    // Below the list: the busy bar, spinning until stopped, or the progress bar.
    void StartSpinning();
    void StopSpinning();
    void ShowProgressBar();
    void SetProgress(float value);
    // The label around them: what is being done.
    void SetActivityLabel(const char* text);

    // The list shows these rows, which it does not own, in order.
    void FillList(const std::vector<BookmarkItem*>& rows);
    // The list forgets every row it shows.
    void EmptyList();
    // Where the final page says the bookmarks went.
    void ShowResult(const char* path);
    // What the final page says was done, in numbers: of the export, and of the
    // import it came from. Where nothing was written, its caption says so.
    void ShowOutcome(const ImportTally& imported, const ExportTally& exported);

    // The list page once an import has filled it: the forward button opens
    // only while a record is ticked, and the status line says why it does
    // not. Both follow the ticks until the page or the activity changes.
    void ShowListReady();
    // Marks each row with what the export will do with its record, by
    // record index (an empty preview takes every mark away).
    void ShowPreview(const ExportPreview& preview);
    // Whether the ticks changed since the last call: the application then
    // finds the preview anew. Safe on any thread.
    bool TakePreviewWanted() { return previewWanted.exchange(false); }

private:
    friend WizardViews& wizard_views(Win_Bookmarks* window);

    std::unique_ptr<WizardViews> views;

    // Shows on the list page whether there is anything to copy.
    void ShowWhatIsTicked();

    bool followsTicks = false;
    // Set by a change of the ticks, which then asks the application once.
    std::atomic<bool> previewWanted { false };

    void MakeList();
    void BuildLayout();
    void OpenLargeEnoughForTheList();
};

// The one wizard window, set by the application. Dereference it only while
// Win_Bookmarks::LockMain() holds its lock (or on its own thread).
extern Win_Bookmarks* Win_Main;
