#include "Win_Bookmarks.h"

#include <algorithm>
#include <cmath>

#include <Application.h>
#include <CLVContainerView.h>
#include <ColumnListView.h>
#include <Font.h>
#include <HGroup.h>
#include <InterfaceDefs.h>
#include <LayeredGroup.h>
#include <MBViewWrapper.h>
#include <MBorder.h>
#include <MProgressBar.h>
#include <MRadioGroup.h>
#include <MStringView.h>
#include <MTextControl.h>
#include <MediaButtons.h>
#include <Message.h>
#include <Space.h>
#include <TextView.h>
#include <VGroup.h>

#include "BarberPole.h"
#include "BookmarkCLV.h"
#include "BookmarkColumns.h"
#include "Icons.h"
#include "WindowExportProgress.h"
#include "WizardMessages.h"

Win_Bookmarks* Win_Main = nullptr;

namespace {

// Set by the window's constructor, before any other thread can lock it.
BMessenger sMainMessenger;
Win_Bookmarks* sMainWindow = nullptr;
WindowExportProgress sExportProgress;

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

minimax TextLine()
{
    return minimax(10, 10, 65536, 65536, 1.0f);
}

}  // namespace

Win_Bookmarks::Win_Bookmarks()
    : MWindow(kFrame, "Gleanfold", B_TITLED_WINDOW, 0, B_CURRENT_WORKSPACE)
{
    sMainMessenger = BMessenger(nullptr, this);
    sMainWindow = this;

    MakeIconBitmaps();

    BRect busyFrame = Bounds();
    busyFrame.bottom = busyFrame.top + 14;
    busyBar = new BarberPole(busyFrame, "busybar", B_FOLLOW_NONE, B_WILL_DRAW | B_FRAME_EVENTS, 1);
    busyBar->SetHighColor(220, 220, 220, 255);
    busyBar->SetLowColor(0, 0, 255, 255);
    busyBar->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));

    busyWrapper = new MBViewWrapper(busyBar, true, false, false);
    progressBar = new MProgressBar(be_app, false);

    MakeList();
    BuildLayout();
    AddChild(topGroup);

    browserPage->SetFontSize(16);
    locationPage->SetFontSize(16);
    finishedLabel->SetFontSize(24);
    resultCaption->SetFontSize(16);
    resultPath->SetFontSize(14);

    listWrapper->limits.weight = 18.0f;
    listBorder->limits.weight = 2.0f;

    sourceButton->SetMessage(new BMessage(MSG_SRC_REQUEST));
    destinationButton->SetMessage(new BMessage(MSG_DST_REQUEST));
    // Both eject buttons look alike; their labels tell them apart for a screen reader.
    sourceButton->SetLabel("Select Source");
    destinationButton->SetLabel("Select Destination");

    backButton->SetEnabled(false);

    // The user may want to copy where the bookmarks went: Tab reaches the path.
    resultPath->SetFlags(resultPath->Flags() | B_NAVIGABLE);

    static_cast<BTextView*>(sourceControl->ChildAt(0))->MakeEditable(false);
    static_cast<BTextView*>(destinationControl->ChildAt(0))->MakeEditable(false);

    // Never smaller than the content needs, whatever the desktop's font.
    LayoutContent();
    OpenLargeEnoughForTheList();

    set_export_progress(&sExportProgress);
}

Win_Bookmarks::~Win_Bookmarks()
{
    if (export_progress() == &sExportProgress)
        set_export_progress(nullptr);
    if (be_app != nullptr)
        be_app->PostMessage(B_QUIT_REQUESTED);
}

void Win_Bookmarks::OpenLargeEnoughForTheList()
{
    // The frame above was drawn for smaller fonts than a Linux desktop's. The
    // window opens as large, in the same proportions, as it takes for the list
    // page to show this many whole rows at the desktop's font.
    constexpr float kRowsAtOpening = 12;
    const float rowHeight = std::max(kMinimumRowHeight, bookmarkList->LineHeight());
    font_height label;
    bookmarkList->LabelFont()->GetHeight(&label);
    // The header, a horizontal scroll bar and the frame around the rows, as
    // the desktop's widgets draw them at most; half a row to spare.
    const float header = std::ceil(label.ascent + label.descent + label.leading) + 12;
    constexpr float kScrollBarAndFrame = 20;
    const float wanted = header + kScrollBarAndFrame + (kRowsAtOpening + 0.5f) * rowHeight;

    const BRect start = Bounds();
    const float aspect = kFrame.Width() / kFrame.Height();
    for (float height = start.Height() + 1; height < 4096; ++height) {
        const float width = std::max(start.Width() + 1, std::round(height * aspect));
        topGroup->LayoutIn(BRect(0, 0, width - 1, height - 1));
        if (listContainer->Frame().Height() + 1 >= wanted) {
            ResizeTo(width - 1, height - 1);
            break;
        }
    }
    LayoutContent();
}

void Win_Bookmarks::MakeList()
{
    BRect listFrame = Bounds();
    listFrame.left += 10;
    listFrame.top += 10;
    listFrame.right -= 24;
    listFrame.bottom -= 24;
    bookmarkList = new BookmarkCLV(listFrame, &listContainer, nullptr, 0,
        B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, true, true, true,
        B_NO_BORDER, be_plain_font);
    // Made without a name; this one is what a screen reader announces for the list.
    bookmarkList->SetName("Bookmarks");

    AddBookmarkColumns(bookmarkList);
}

void Win_Bookmarks::BuildLayout()
{
    importFrom = new MRadioGroup("Netpositive", "Netscape", "Explorer", nullptr);
    exportTo = new MRadioGroup("Netpositive", "Netscape", "Explorer", nullptr);
    browserPage = new MBorder(3, 10, "Step 1 of 3: Please select your browsers",
        new VGroup(Gap(0, 10),
            new HGroup(new MBorder(3, 15, "Import From",
                           new VGroup(Gap(0, 20), importFrom, Gap(0, 20), nullptr)),
                new MBorder(
                    3, 15, "Export To", new VGroup(Gap(0, 20), exportTo, Gap(0, 20), nullptr)),
                nullptr),
            Gap(0, 10), nullptr));

    sourceControl = new MTextControl("Source", "");
    sourceButton = new MEject(be_app);
    destinationControl = new MTextControl("Destination", "");
    destinationButton = new MEject(be_app);
    MTextControl::AlignLabels({ sourceControl, destinationControl });
    locationPage = new MBorder(3, 10, "Step 2 of 3: Please select Source and Destination",
        new VGroup(Filler(), new HGroup(sourceControl, sourceButton, nullptr), Gap(0, 30),
            new HGroup(destinationControl, destinationButton, nullptr), Filler(), nullptr));

    listWrapper = new MBViewWrapper(listContainer, true, false, false);
    activityLayers = new LayeredGroup(busyWrapper, progressBar, nullptr);
    listBorder = new MBorder(3, 10, "Importing...", activityLayers);
    selectionPage = new MBorder(3, 10, "Step 3 of 3: Please select Bookmarks",
        new VGroup(listWrapper, Gap(0, 20), listBorder, nullptr));

    finishedLabel = new MStringView("Finished !", B_ALIGN_CENTER, TextLine());
    resultCaption = new MStringView("You can find your Bookmarks in:", B_ALIGN_CENTER, TextLine());
    resultPath = new MStringView("", B_ALIGN_CENTER, TextLine());
    MBorder* finalPage = new MBorder(4, 10, "",
        new VGroup(
            Filler(), finishedLabel, Filler(), resultCaption, resultPath, Filler(), nullptr));

    pages = new LayeredGroup(browserPage, locationPage, selectionPage, finalPage, nullptr);

    quitButton = new MStop(be_app);
    backButton = new MRew(be_app);
    forwardButton = new MFFWD(be_app);
    topGroup = new VGroup(Gap(0, 10), pages, Gap(0, 20),
        new HGroup(Gap(140, 0), quitButton, Filler(), backButton, Gap(10, 20), forwardButton,
            Filler(), nullptr),
        Gap(0, 20), nullptr);
}

void Win_Bookmarks::MessageReceived(BMessage* message)
{
    if (message->what == B_QUIT_REQUESTED) {
        be_app->PostMessage(B_QUIT_REQUESTED);
        return;
    }
    MWindow::MessageReceived(message);
}

bool Win_Bookmarks::QuitRequested()
{
    be_app->PostMessage(B_QUIT_REQUESTED);
    return true;
}

bool Win_Bookmarks::LockMain()
{
    return sMainMessenger.LockTarget();
}

void Win_Bookmarks::UnlockMain()
{
    sMainWindow->Unlock();
}
