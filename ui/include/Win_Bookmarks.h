#pragma once
// The wizard's one window: four pages stacked in one place above a row of
// buttons. The window only builds its views and passes quit requests on; the
// step driver, the export walk and the selection list change its contents
// through the members below, holding the window's lock.

#include <MWindow.h>
#include <Messenger.h>

class BarberPole;
class BookmarkCLV;
class CLVContainerView;
class LayeredGroup;
class MBViewWrapper;
class MBorder;
class MEject;
class MFFWD;
class MProgressBar;
class MRadioGroup;
class MRew;
class MStop;
class MStringView;
class MTextControl;
class VGroup;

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

    LayeredGroup* pages;
    LayeredGroup* activityLayers;
    MRadioGroup* importFrom;
    MRadioGroup* exportTo;
    MTextControl* sourceControl;
    MTextControl* destinationControl;
    MStringView* finishedLabel;
    MStringView* resultCaption;
    MStringView* resultPath;
    VGroup* topGroup;
    MBViewWrapper* listWrapper;
    MBorder* browserPage;
    MBorder* locationPage;
    MBorder* selectionPage;
    MBorder* listBorder;
    MEject* sourceButton;
    MEject* destinationButton;
    MStop* quitButton;
    MFFWD* forwardButton;
    MRew* backButton;
    BookmarkCLV* bookmarkList;
    BarberPole* busyBar;
    MBViewWrapper* busyWrapper;
    MProgressBar* progressBar;
    CLVContainerView* listContainer;

private:
    void MakeList();
    void BuildLayout();
    void OpenLargeEnoughForTheList();
};

// The one wizard window, set by the application. Dereference it only while
// Win_Bookmarks::LockMain() holds its lock (or on its own thread).
extern Win_Bookmarks* Win_Main;
