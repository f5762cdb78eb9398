/*
 * Builds a complete layout tree without a window, so that a layout can be worked out and its parts
 * measured. The constructor makes the parts to be inspected first, then hangs them in the pages
 * and the top group. LayOut may follow at different sizes, and the named pointers lead to the same
 * objects each time.
 */
#pragma once
// A layout tree shaped like the wizard window's: four pages in a layered group
// above a row of media buttons, the list page splitting its spare height 18 : 2.

#include <HGroup.h>
#include <LayeredGroup.h>
#include <MBViewWrapper.h>
#include <MBorder.h>
#include <MProgressBar.h>
#include <MRadioGroup.h>
#include <MStringView.h>
#include <MTextControl.h>
#include <MediaButtons.h>
#include <Space.h>
#include <VGroup.h>

struct WizardLikeTree {
    WizardLikeTree()
    {
        // Least and greatest size are the same, so a gap never stretches: gap(0, 20) asks for
        // exactly 20 in height.
        auto gap = [](float w, float h) { return new Space(minimax(w, h, w, h, 1.0f)); };
        // A BRect includes both edges, so 10 to 336 is 327 pixels wide and 10 to 296 is 287 high.
        listView = new BView(BRect(10, 10, 336, 296), "list", B_FOLLOW_NONE, B_WILL_DRAW);
        busyView = new BView(BRect(0, 0, 360, 14), "busybar", B_FOLLOW_NONE, B_WILL_DRAW);
        listWrapper = new MBViewWrapper(listView, true, false, false);
        busyWrapper = new MBViewWrapper(busyView, true, false, false);
        progressBar = new MProgressBar(nullptr, false);
        activityLayers = new LayeredGroup(busyWrapper, progressBar, nullptr);
        listBorder = new MBorder(3, 10, "Importing...", activityLayers);
        listGap = gap(0, 20);
        importFrom = new MRadioGroup("Netpositive", "Netscape", "Explorer", nullptr);
        exportTo = new MRadioGroup("Netpositive", "Netscape", "Explorer", nullptr);
        topGap = gap(0, 10);
        buttonGap = gap(140, 0);
        betweenButtons = gap(10, 20);
        // Layers follow the order of the arguments, so the list page is index 2 and the closing
        // page index 3.
        pages = new LayeredGroup(
            new MBorder(3, 10, "Step 1 of 3: Please select your browsers",
                new VGroup(gap(0, 10),
                    new HGroup(
                        new MBorder(3, 15, "Import From",
                            new VGroup(gap(0, 20), importFrom, gap(0, 20), nullptr)),
                        new MBorder(3, 15, "Export To",
                            new VGroup(gap(0, 20), exportTo, gap(0, 20), nullptr)),
                        nullptr),
                    gap(0, 10), nullptr)),
            new MBorder(3, 10, "Step 2 of 3: Please select Source and Destination",
                new VGroup(new Space(),
                    new HGroup(new MTextControl("Source", ""), new MEject(nullptr), nullptr),
                    gap(0, 30),
                    new HGroup(new MTextControl("Destination", ""), new MEject(nullptr), nullptr),
                    new Space(), nullptr)),
            new MBorder(3, 10, "Step 3 of 3: Please select Bookmarks",
                new VGroup(listWrapper, listGap, listBorder, nullptr)),
            new MBorder(4, 10, "",
                new VGroup(new Space(),
                    new MStringView("Finished !", B_ALIGN_CENTER, minimax(10, 10, 65536, 65536)),
                    new Space(), nullptr)),
            nullptr);
        bottomGap = gap(0, 20);
        lastGap = gap(0, 20);
        topGroup = new VGroup(topGap, pages, bottomGap,
            new HGroup(buttonGap, new MStop(nullptr), new Space(), new MRew(nullptr),
                betweenButtons, new MFFWD(nullptr), new Space(), nullptr),
            lastGap, nullptr);
        // Set before any layout is computed. With 100 pixels to spare, the list gets 90 and the
        // border below it 10; listGap has a fixed height and takes no share.
        listWrapper->limits.weight = 18.0f;
        listBorder->limits.weight = 2.0f;
    }
    // Only the root is deleted here; the other pointers are views into its tree and must not be
    // used afterwards.
    ~WizardLikeTree() { delete topGroup; }

    void LayOut(float width, float height)
    {
        // Limits come first, because handing out the space depends on what each part can take. The
        // right and bottom edges are inclusive, so a width of 600 ends at 599.
        topGroup->LayoutLimits();
        topGroup->LayoutIn(BRect(0, 0, width - 1, height - 1));
    }

    VGroup* topGroup;
    LayeredGroup* pages;
    LayeredGroup* activityLayers;
    MRadioGroup* importFrom;
    MRadioGroup* exportTo;
    MBViewWrapper* listWrapper;
    MBViewWrapper* busyWrapper;
    MProgressBar* progressBar;
    MBorder* listBorder;
    BView* listView;
    BView* busyView;
    Space* topGap;
    Space* listGap;
    Space* bottomGap;
    Space* lastGap;
    Space* buttonGap;
    Space* betweenButtons;
};
