#pragma once
// The wizard window's views, kept behind its calls. The window's own code and
// its tests reach them here, holding the window's lock.

class BarberPole;
class BookmarkCLV;
class CLVContainerView;
class LayeredGroup;
class MBViewWrapper;
class MBorder;
class MButton;
class MEject;
class MFFWD;
class MProgressBar;
class MRadioGroup;
class MRew;
class MStop;
class MStringView;
class MTextControl;
class VGroup;
class Win_Bookmarks;

struct WizardViews {
    LayeredGroup* pages = nullptr;
    LayeredGroup* activityLayers = nullptr;
    MRadioGroup* importFrom = nullptr;
    MRadioGroup* exportTo = nullptr;
    MTextControl* sourceControl = nullptr;
    MTextControl* destinationControl = nullptr;
    // Under the location fields: what is still to choose, or why a choice was refused.
    MStringView* locationStatus = nullptr;
    MStringView* finishedLabel = nullptr;
    MStringView* resultCounts = nullptr;  // what the conversion did, in numbers
    MStringView* resultCaption = nullptr;
    MStringView* resultPath = nullptr;
    VGroup* topGroup = nullptr;
    MBViewWrapper* listWrapper = nullptr;
    MBorder* browserPage = nullptr;
    MBorder* locationPage = nullptr;
    MBorder* selectionPage = nullptr;
    MBorder* listBorder = nullptr;
    MEject* sourceButton = nullptr;
    MEject* destinationButton = nullptr;
    MStop* quitButton = nullptr;
    MFFWD* forwardButton = nullptr;
    MRew* backButton = nullptr;
    BookmarkCLV* bookmarkList = nullptr;
    MButton* tickAllButton = nullptr;
    MButton* untickAllButton = nullptr;
    MButton* untickRepeatsButton = nullptr;
    MButton* tickRepeatsButton = nullptr;
    BarberPole* busyBar = nullptr;
    MBViewWrapper* busyWrapper = nullptr;
    MProgressBar* progressBar = nullptr;
    CLVContainerView* listContainer = nullptr;
};

WizardViews& wizard_views(Win_Bookmarks* window);
