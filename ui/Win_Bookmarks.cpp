/*
 * Builds the wizard's window and changes what it shows when its callers ask. The constructor makes
 * the list and the layout, measures them and opens the window large enough. After that, other
 * threads take the lock through LockMain, call the setters and let go with UnlockMain. Ticks in
 * the list come back through two callbacks: one updates the status label and the forward button,
 * the other asks the application for a new preview. The flag followsTicks, shared by several
 * setters, decides whether ticks may touch that label and button.
 */
#include "Win_Bookmarks.h"

#include <algorithm>
#include <cmath>

#include <Application.h>
#include <BookmarkHandler.h>
#include <BubbleHelper.h>
#include <CLVContainerView.h>
#include <ColumnListView.h>
#include <ConversionTally.h>
#include <Font.h>
#include <HGroup.h>
#include <InterfaceDefs.h>
#include <LayeredGroup.h>
#include <MBViewWrapper.h>
#include <MBorder.h>
#include <MButton.h>
#include <MProgressBar.h>
#include <MRadioGroup.h>
#include <MStringView.h>
#include <MTextControl.h>
#include <MediaButtons.h>
#include <Message.h>
#include <Space.h>
#include <Stores.h>
#include <TextView.h>
#include <VGroup.h>

#include "BarberPole.h"
#include "BookmarkCLV.h"
#include "BookmarkColumns.h"
#include "BookmarkItem.h"
#include "Icons.h"
#include "WindowExportProgress.h"
#include "WizardMessages.h"
#include "WizardViews.h"

Win_Bookmarks* Win_Main = nullptr;

namespace {

// Set by the window's constructor, before any other thread can lock it.
BMessenger sMainMessenger;
// Used for unlocking alone. Locking goes through the messenger, which can tell that the window is
// gone, while this pointer cannot.
Win_Bookmarks* sMainWindow = nullptr;
// Static, so the pointer handed to set_export_progress does not depend on the window's lifetime.
WindowExportProgress sExportProgress;

// Minimum and maximum are the same, so the gap keeps its size however the window is resized:
// Gap(0, 10) is 10 high and asks for no width.
Space* Gap(float width, float height)
{
    return new Space(minimax(width, height, width, height, 1.0f));
}

Space* Filler()
{
    return new Space();
}

// The window's frame as the wizard was drawn, and so its proportions.
const BRect kFrame(200, 160, 560, 480);

// Limits for a line of text that may shrink to 10 by 10 and otherwise takes whatever room its
// group gives it.
minimax TextLine()
{
    return minimax(10, 10, 65536, 65536, 1.0f);
}

}  // namespace

// The order matters: the busy bar, the progress bar and the list must exist before BuildLayout
// puts them into groups, and fonts, weights and labels are set before LayoutContent measures the
// result.
Win_Bookmarks::Win_Bookmarks()
    : MWindow(kFrame, "Gleanfold", B_TITLED_WINDOW, 0, B_CURRENT_WORKSPACE)
    , views(std::make_unique<WizardViews>())
{
    sMainMessenger = BMessenger(nullptr, this);
    sMainWindow = this;

    MakeIconBitmaps();

    BRect busyFrame = Bounds();
    busyFrame.bottom = busyFrame.top + 14;
    views->busyBar
        = new BarberPole(busyFrame, "busybar", B_FOLLOW_NONE, B_WILL_DRAW | B_FRAME_EVENTS, 1);
    views->busyBar->SetHighColor(220, 220, 220, 255);
    views->busyBar->SetLowColor(0, 0, 255, 255);
    views->busyBar->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));

    views->busyWrapper = new MBViewWrapper(views->busyBar, true, false, false);
    views->progressBar = new MProgressBar(be_app, false);

    // Fills views->listContainer, which BuildLayout wraps, so it has to come first.
    MakeList();
    BuildLayout();
    AddChild(views->topGroup);

    views->browserPage->SetFontSize(16);
    views->locationPage->SetFontSize(16);
    views->finishedLabel->SetFontSize(24);
    views->resultCounts->SetFontSize(12);
    views->resultCaption->SetFontSize(16);
    views->resultPath->SetFontSize(14);

    // Within the list page's column the list weighs 18 against the 2 of the activity row, so it
    // gets most of the height to spare.
    views->listWrapper->limits.weight = 18.0f;
    views->listBorder->limits.weight = 2.0f;

    views->sourceButton->SetMessage(new BMessage(MSG_SRC_REQUEST));
    views->destinationButton->SetMessage(new BMessage(MSG_DST_REQUEST));
    // Both eject buttons look alike; their labels tell them apart for a screen reader.
    views->sourceButton->SetLabel("Select Source");
    views->destinationButton->SetLabel("Select Destination");

    views->backButton->SetEnabled(false);

    // The user may want to copy where the bookmarks went: Tab reaches the path.
    views->resultPath->SetFlags(views->resultPath->Flags() | B_NAVIGABLE);

    // Paths are chosen with the eject buttons, not typed. The unchecked cast relies on the text
    // view being the control's first child.
    static_cast<BTextView*>(views->sourceControl->ChildAt(0))->MakeEditable(false);
    static_cast<BTextView*>(views->destinationControl->ChildAt(0))->MakeEditable(false);

    // Never smaller than the content needs, whatever the desktop's font.
    LayoutContent();
    OpenLargeEnoughForTheList();

    set_export_progress(&sExportProgress);
}

Win_Bookmarks::~Win_Bookmarks()
{
    // Withdraws the reporter only if it is still this one, so that another one set in the meantime
    // stays in place.
    if (export_progress() == &sExportProgress)
        set_export_progress(nullptr);
    // The application may already be gone when the window is destroyed, hence the test.
    if (be_app != nullptr)
        be_app->PostMessage(B_QUIT_REQUESTED);
}

// Finds the size by trial, since the list's height depends on everything laid out around it: each
// pass lays the views out one pixel taller, until the list's container is tall enough.
void Win_Bookmarks::OpenLargeEnoughForTheList()
{
    // The frame above was drawn for smaller fonts than a Linux desktop's. The
    // window opens as large, in the same proportions, as it takes for the list
    // page to show this many whole rows at the desktop's font.
    constexpr float kRowsAtOpening = 12;
    const float rowHeight = std::max(kMinimumRowHeight, views->bookmarkList->LineHeight());
    font_height label;
    views->bookmarkList->LabelFont()->GetHeight(&label);
    // The header, a horizontal scroll bar and the frame around the rows, as
    // the desktop's widgets draw them at most; half a row to spare.
    const float header = std::ceil(label.ascent + label.descent + label.leading) + 12;
    constexpr float kScrollBarAndFrame = 20;
    // With rows 20 high and a label of 15.2, the header is 16 + 12 = 28 and the height wanted is
    // 28 + 20 + 12.5 * 20 = 298.
    const float wanted = header + kScrollBarAndFrame + (kRowsAtOpening + 0.5f) * rowHeight;

    const BRect start = Bounds();
    const float aspect = kFrame.Width() / kFrame.Height();
    for (float height = start.Height() + 1; height < 4096; ++height) {
        // The frame is 360 by 320, an aspect of 1.125, so a height of 400 tries a width of 450.
        // The width never drops below the present one, which the content may need.
        const float width = std::max(start.Width() + 1, std::round(height * aspect));
        views->topGroup->LayoutIn(BRect(0, 0, width - 1, height - 1));
        if (views->listContainer->Frame().Height() + 1 >= wanted) {
            // A BRect's width and height are one less than the pixels it covers, hence the - 1
            // here and the + 1 where sizes are read.
            ResizeTo(width - 1, height - 1);
            break;
        }
    }
    // The trials left the views laid out for the last size tried. This fits them to the window's
    // real size, also when no height below 4096 was enough.
    LayoutContent();
}

void Win_Bookmarks::MakeList()
{
    BRect listFrame = Bounds();
    listFrame.left += 10;
    listFrame.top += 10;
    listFrame.right -= 24;
    listFrame.bottom -= 24;
    views->bookmarkList = new BookmarkCLV(listFrame, &views->listContainer, nullptr, 0,
        B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, true, true, true,
        B_NO_BORDER, be_plain_font);
    // Made without a name; this one is what a screen reader announces for the list.
    views->bookmarkList->SetName("Bookmarks");

    AddBookmarkColumns(views->bookmarkList);
    views->bookmarkList->SetTicksChanged([this] { ShowWhatIsTicked(); });
    // A burst of ticks (Tick all works every top row) asks for one preview.
    views->bookmarkList->SetTicksEdited([this] {
        // The first edit finds the flag false, sets it and posts; later ones find it true and post
        // nothing until TakePreviewWanted clears it. Five ticks before that make one message.
        // Testing be_app first keeps the flag clear when nobody could be asked.
        if (be_app != nullptr && !previewWanted.exchange(true))
            be_app->PostMessage(MSG_PREVIEW);
    });
}

void Win_Bookmarks::BuildLayout()
{
    // The labels keep the order of offered_stores(), since IndexOf and CodeAt take a button's
    // index for a place in that list.
    std::vector<const char*> labels;
    for (const Store* store : offered_stores())
        labels.push_back(store->label);
    views->importFrom = new MRadioGroup(labels);
    views->exportTo = new MRadioGroup(labels);
    // Each button tells what its store is today, which the old label alone does not.
    for (size_t i = 0; i < offered_stores().size(); i++) {
        const char* description = offered_stores()[i]->description;
        views->importFrom->SetButtonHelp(static_cast<int32>(i), description);
        views->exportTo->SetButtonHelp(static_cast<int32>(i), description);
    }
    // Each group's children end with a nullptr; keep it last when adding a view.
    views->browserPage = new MBorder(3, 10, "Step 1 of 3: Please select your browsers",
        new VGroup(Gap(0, 10),
            new HGroup(new MBorder(3, 15, "Import From",
                           new VGroup(Gap(0, 20), views->importFrom, Gap(0, 20), nullptr)),
                new MBorder(3, 15, "Export To",
                    new VGroup(Gap(0, 20), views->exportTo, Gap(0, 20), nullptr)),
                nullptr),
            Gap(0, 10), nullptr));

    views->sourceControl = new MTextControl("Source", "");
    views->sourceButton = new MEject(be_app);
    views->destinationControl = new MTextControl("Destination", "");
    views->destinationButton = new MEject(be_app);
    MTextControl::AlignLabels({ views->sourceControl, views->destinationControl });
    views->locationStatus = new MStringView("", B_ALIGN_LEFT, TextLine());
    views->locationPage = new MBorder(3, 10, "Step 2 of 3: Please select Source and Destination",
        new VGroup(Filler(), new HGroup(views->sourceControl, views->sourceButton, nullptr),
            Gap(0, 30), new HGroup(views->destinationControl, views->destinationButton, nullptr),
            Gap(0, 20), views->locationStatus, Filler(), nullptr));

    views->listWrapper = new MBViewWrapper(views->listContainer, true, false, false);
    // The order gives the layer numbers: StartSpinning brings 0, the busy bar, to the front and
    // ShowProgressBar 1.
    views->activityLayers = new LayeredGroup(views->busyWrapper, views->progressBar, nullptr);
    views->listBorder = new MBorder(3, 10, "Importing...", views->activityLayers);
    // Alt and the marked letter press them from anywhere on the page.
    views->tickAllButton = new MButton("&Tick all", MSG_TICK_ALL, this);
    // These four buttons target the window itself, so their messages arrive in MessageReceived;
    // the eject and step buttons are given be_app instead.
    views->untickAllButton = new MButton("&Untick all", MSG_UNTICK_ALL, this);
    views->untickRepeatsButton = new MButton("Untick &repeats", MSG_UNTICK_REPEATS, this);
    views->tickRepeatsButton = new MButton("Tick r&epeats", MSG_TICK_REPEATS, this);
    // Beside the activity area, so that the list keeps all the height it had.
    HGroup* activityRow = new HGroup(views->listBorder, Gap(10, 0),
        new VGroup(Filler(),
            new HGroup(views->tickAllButton, Gap(6, 0), views->untickAllButton, nullptr), Gap(0, 4),
            new HGroup(views->untickRepeatsButton, Gap(6, 0), views->tickRepeatsButton, nullptr),
            Filler(), nullptr),
        nullptr);
    // The row, not listBorder, shares the page's column with the list, so it needs a weight of its
    // own there.
    activityRow->limits.weight = 2.0f;
    views->selectionPage = new MBorder(3, 10, "Step 3 of 3: Please select Bookmarks",
        new VGroup(views->listWrapper, Gap(0, 20), activityRow, nullptr));

    views->finishedLabel = new MStringView("Finished !", B_ALIGN_CENTER, TextLine());
    views->resultCounts = new MStringView("", B_ALIGN_CENTER, TextLine());
    views->resultCaption
        = new MStringView("You can find your Bookmarks in:", B_ALIGN_CENTER, TextLine());
    views->resultPath = new MStringView("", B_ALIGN_CENTER, TextLine());
    MBorder* finalPage = new MBorder(4, 10, "",
        new VGroup(Filler(), views->finishedLabel, Filler(), views->resultCounts, Filler(),
            views->resultCaption, views->resultPath, Filler(), nullptr));

    // The order is that of the page numbers ShowPage takes, so a page put in between shifts the
    // numbers after it.
    views->pages = new LayeredGroup(
        views->browserPage, views->locationPage, views->selectionPage, finalPage, nullptr);

    views->quitButton = new MStop(be_app);
    views->backButton = new MRew(be_app);
    views->forwardButton = new MFFWD(be_app);
    views->topGroup = new VGroup(Gap(0, 10), views->pages, Gap(0, 20),
        new HGroup(Gap(140, 0), views->quitButton, Filler(), views->backButton, Gap(10, 20),
            views->forwardButton, Filler(), nullptr),
        Gap(0, 20), nullptr);
}

void Win_Bookmarks::MessageReceived(BMessage* message)
{
    if (message->what == B_QUIT_REQUESTED) {
        be_app->PostMessage(B_QUIT_REQUESTED);
        return;
    }
    // The list's check boxes are worked on the window's thread, as its clicks are.
    if (message->what == MSG_TICK_ALL || message->what == MSG_UNTICK_ALL) {
        views->bookmarkList->SetAllChecked(message->what == MSG_TICK_ALL);
        return;
    }
    if (message->what == MSG_TICK_REPEATS || message->what == MSG_UNTICK_REPEATS) {
        views->bookmarkList->SetRepeatsChecked(message->what == MSG_TICK_REPEATS);
        return;
    }
    MWindow::MessageReceived(message);
}

// Returning true lets the window close at once, without waiting for the application to act on the
// message.
bool Win_Bookmarks::QuitRequested()
{
    be_app->PostMessage(B_QUIT_REQUESTED);
    return true;
}

// Returns false once the window is gone, and then nothing is locked: the caller must skip both its
// calls and UnlockMain.
bool Win_Bookmarks::LockMain()
{
    return sMainMessenger.LockTarget();
}

void Win_Bookmarks::UnlockMain()
{
    // The pointer is still good here because the window cannot be destroyed by its own thread
    // while the caller holds its lock.
    sMainWindow->Unlock();
}

WizardViews& wizard_views(Win_Bookmarks* window)
{
    return *window->views;
}

namespace {

// A radio button's index is the place of its store among those offered.
int32 IndexOf(int32 code)
{
    const std::vector<const Store*> offered = offered_stores();
    for (size_t i = 0; i < offered.size(); i++) {
        if (offered[i]->code == code)
            return static_cast<int32>(i);
    }
    // No button has this code; SelectBrowsers passes the -1 on and the group keeps its choice.
    return -1;
}

int32 CodeAt(int32 index)
{
    const std::vector<const Store*> offered = offered_stores();
    // The sign is tested before the cast, which would turn -1 into a huge number. With three
    // stores, index 2 gives the third one's code, while 3 or -1 gives -1.
    return index >= 0 && static_cast<size_t>(index) < offered.size() ? offered[index]->code : -1;
}

void SetLabel(MBorder* border, const char* text)
{
    border->SetLabel(text);
    border->Invalidate();
}

}  // namespace

void Win_Bookmarks::SelectBrowsers(int32 importCode, int32 exportCode)
{
    views->importFrom->SelectIndex(IndexOf(importCode));
    views->exportTo->SelectIndex(IndexOf(exportCode));
}

void Win_Bookmarks::GetChosenBrowsers(int32* importCode, int32* exportCode) const
{
    *importCode = CodeAt(views->importFrom->SelectedIndex());
    *exportCode = CodeAt(views->exportTo->SelectedIndex());
}

void Win_Bookmarks::SetHelp(BubbleHelper* helper, WizardControl control, const char* text)
{
    BView* view = nullptr;
    switch (control) {
    case WizardControl::ImportFrom:
        view = views->importFrom;
        break;
    case WizardControl::ExportTo:
        view = views->exportTo;
        break;
    case WizardControl::SourceButton:
        view = views->sourceButton;
        break;
    case WizardControl::DestinationButton:
        view = views->destinationButton;
        break;
    case WizardControl::Back:
        view = views->backButton;
        break;
    case WizardControl::Forward:
        view = views->forwardButton;
        break;
    case WizardControl::Quit:
        view = views->quitButton;
        break;
    }
    helper->SetHelp(view, text);
}

void Win_Bookmarks::ShowPage(int32 page)
{
    // The forward button now belongs to another page, so ticks must leave it alone. ShowListReady
    // therefore has to come after this call, or following ends again.
    followsTicks = false;
    views->pages->ActivateLayer(page);
}

void Win_Bookmarks::SetBackEnabled(bool enabled)
{
    views->backButton->SetEnabled(enabled);
}

void Win_Bookmarks::SetForwardEnabled(bool enabled)
{
    views->forwardButton->SetEnabled(enabled);
}

void Win_Bookmarks::ShowSource(const char* path)
{
    views->sourceControl->SetText(path);
}

void Win_Bookmarks::ShowDestination(const char* path)
{
    views->destinationControl->SetText(path);
}

void Win_Bookmarks::ShowSourceHint(const char* hint)
{
    // The placeholder shows only in an empty field, so a path shown earlier has to go.
    views->sourceControl->SetText("");
    views->sourceControl->SetPlaceholder(hint);
}

void Win_Bookmarks::ShowDestinationHint(const char* hint)
{
    views->destinationControl->SetText("");
    views->destinationControl->SetPlaceholder(hint);
}

void Win_Bookmarks::SetLocationStatus(const char* text)
{
    views->locationStatus->SetText(text);
}

void Win_Bookmarks::StartSpinning()
{
    views->activityLayers->ActivateLayer(0);
    views->busyBar->Start();
}

void Win_Bookmarks::StopSpinning()
{
    // Stopping leaves the bar in front; ShowProgressBar is what replaces it.
    views->busyBar->Stop();
    views->busyBar->Invalidate();
}

void Win_Bookmarks::ShowProgressBar()
{
    views->activityLayers->ActivateLayer(1);
}

void Win_Bookmarks::SetProgress(float value)
{
    views->progressBar->SetValue(value);
    views->progressBar->Invalidate();
}

void Win_Bookmarks::SetActivityLabel(const char* text)
{
    // Ticks write to this same label, so without this the next one could overwrite the text set
    // here.
    followsTicks = false;
    SetLabel(views->listBorder, text);
}

void Win_Bookmarks::FillList(const std::vector<BookmarkItem*>& rows)
{
    // In one insertion: the list's extent and the window's refresh once for all rows.
    const std::vector<CLVListItem*> items(rows.begin(), rows.end());
    // Only the pointers are copied, so the rows must outlive their stay in the list; EmptyList
    // ends it.
    views->bookmarkList->AddItems(items);
}

void Win_Bookmarks::EmptyList()
{
    followsTicks = false;
    views->bookmarkList->MakeEmpty();
}

void Win_Bookmarks::ShowResult(const char* path)
{
    views->resultPath->SetText(path);
}

void Win_Bookmarks::ShowOutcome(const ImportTally& imported, const ExportTally& exported)
{
    views->resultCounts->SetText(
        (describe_export(exported) + "\n" + describe_import(imported)).c_str());
    const char* caption = "You can find your Bookmarks in:";
    if (exported.CountWritten() == 0) {
        // With nothing written, 3 bookmarks and 1 folder already there add up to 4 and give the
        // first caption; when both are 0, the second one is shown.
        caption = exported.Bookmarks(ExportKind::AlreadyThere)
                    + exported.Folders(ExportKind::AlreadyThere)
                > 0
            ? "Nothing new was written; your Bookmarks were there already, in:"
            : "Nothing was written into:";
    }
    views->resultCaption->SetText(caption);
}

void Win_Bookmarks::ShowListReady()
{
    // Set first, because ShowWhatIsTicked returns at once without it. The direct call below is
    // needed since the list reports only the first tick and the last untick, not the state it
    // starts in.
    followsTicks = true;
    views->bookmarkList->CountTicks();
    ShowWhatIsTicked();
}

void Win_Bookmarks::ShowPreview(const ExportPreview& preview)
{
    BookmarkCLV* list = views->bookmarkList;
    bool changed = false;
    // Walks the full list, rows inside closed folders included, so that i is also the record's
    // index in the preview.
    for (int32 i = 0; list->FullListItemAt(i) != nullptr; i++) {
        auto* row = dynamic_cast<BookmarkItem*>(list->FullListItemAt(i));
        if (row == nullptr)
            continue;
        // Stays empty for a row beyond the preview's end or of any other kind, which takes away an
        // older mark.
        std::string text;
        if (static_cast<size_t>(i) < preview.size()) {
            const ExportOutcome& outcome = preview[static_cast<size_t>(i)];
            if (outcome.kind == ExportKind::AlreadyThere)
                text = "already there";
            else if (outcome.kind == ExportKind::Renamed)
                text = "as " + outcome.writtenAs;
        }
        // SetPreview must stand on the left: the other way round, || would skip it for every row
        // after the first change.
        changed = row->SetPreview(text) || changed;
    }
    // One redraw for them all: a preview may mark every one of 100,000 rows.
    if (changed)
        list->Invalidate();
}

void Win_Bookmarks::ShowWhatIsTicked()
{
    // Ticks also change while the list is being filled or another page is shown, when the label
    // and the button serve something else.
    if (!followsTicks)
        return;
    // A missing handler counts as no records. With 40 records and none ticked, the label reads
    // "Nothing is ticked." and the forward button is disabled.
    const int32 count = BookHandler != nullptr ? BookHandler->CountRecords() : 0;
    const bool ticked = views->bookmarkList->CountTicked() > 0;
    const char* status = "Ready.";
    if (count == 0)
        status = "Nothing to copy: the source holds no bookmarks.";
    else if (!ticked)
        status = "Nothing is ticked.";
    SetLabel(views->listBorder, status);
    views->forwardButton->SetEnabled(ticked);
}
