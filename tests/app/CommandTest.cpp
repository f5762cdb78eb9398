// The application object's commands: the file panels, the taking of chosen
// locations with its error alerts, and quitting.
#include <filesystem>

#include <BookmarkHandler.h>
#include <Entry.h>
#include <MRadioGroup.h>
#include <MStringView.h>
#include <MTextControl.h>
#include <MediaButtons.h>
#include <Message.h>
#include <StorageDefs.h>
#include <Stores.h>
#include <TextView.h>
#include <UserHome.h>
#include <Win_Bookmarks.h>
#include <WizardViews.h>

#include "WizardFixture.h"

using namespace gftest;

namespace {

class Commands : public WizardTest { };

// Six requests open panels 0 to 5 in order: two before step 1, two after it, one inside
// ChooseSource and one after the file was chosen. The checks go by those numbers.
TEST_F(Commands, PanelsChooseFoldersOrFilesByBrowserSayWhatForAndOpenWhereTheLocationIs)
{
    // The NetPositive default exists here, so step 1 sets it as the destination.
    const std::string netPositive = DefaultLocation(BROWSER_NETPOSITIVE);
    make_dir(netPositive);
    Start();
    Send(MSG_SRC_REQUEST);  // Explorer: a folder tree, nothing set yet
    Send(MSG_DST_REQUEST);  // NetPositive
    ChooseBrowsers(BROWSER_NETSCAPE, BROWSER_NETPOSITIVE);
    Send(MSG_FWD);  // step 1 takes Netscape and sets the NetPositive destination default
    Send(MSG_SRC_REQUEST);
    Send(MSG_DST_REQUEST);
    const std::string file = At("bookmarks.html");
    write_file(file,
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
        "<DT><A HREF=\"http://x.example/\">X</A>\n</DL><p>\n");
    ChooseSource(file);
    Send(MSG_SRC_REQUEST);

    const std::vector<FilePanelRequest> panels = system->Panels();
    ASSERT_EQ(panels.size(), 6u);
    // Nothing chosen yet: the panels open in the user's home folder.
    EXPECT_TRUE(panels[0].directories);
    EXPECT_EQ(panels[0].directory, user_home_folder());
    EXPECT_TRUE(panels[1].directories);
    EXPECT_EQ(panels[1].directory, user_home_folder());
    EXPECT_FALSE(panels[2].directories);  // Netscape keeps one file
    EXPECT_EQ(panels[2].directory, user_home_folder());
    EXPECT_TRUE(panels[3].directories);
    EXPECT_EQ(panels[3].directory, netPositive);
    EXPECT_EQ(panels[5].directory, file);
    for (const FilePanelRequest& panel : panels)
        EXPECT_FALSE(panel.multiple);
    for (size_t i : { 0u, 2u, 4u, 5u })
        EXPECT_EQ(panels[i].title, "Gleanfold: Source") << "panel " << i;
    for (size_t i : { 1u, 3u })
        EXPECT_EQ(panels[i].title, "Gleanfold: Destination") << "panel " << i;
    // A panel closed without a choice changes nothing.
    const std::string chosenDestination = BookHandler->destinationPath.Path();
    // The scripted answer would hold for later panels too, so it is cleared once this one is
    // closed.
    panelAnswer = kCancelPanel;
    Send(MSG_DST_REQUEST);
    panelAnswer.clear();
    EXPECT_EQ(app->Step(), 1);
    // A default set by step 1 fills destinationPath but does not count as chosen, so this is false
    // although the path holds the NetPositive folder.
    EXPECT_FALSE(app->DestinationChosen());
    EXPECT_EQ(BookHandler->destinationPath.Path(), chosenDestination);
    EXPECT_TRUE(system->Alerts().empty());

    // A second request replaces the panel still open, which goes away.
    const std::vector<int32> hidden = system->HiddenPanels();
    // Panel 0 is the source panel left open at the start; the source request that opened panel 2
    // put it away.
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), panels[0].id), hidden.end());
}

TEST_F(Commands, EachFailureToTakeALocationShowsItsAlertAndChangesNothing)
{
    Start();
    Send(MSG_FWD);
    // The parent of this path is written as a plain file on the next line, so looking the path up
    // fails with ENOTDIR and not as a merely missing entry.
    const std::string missing = At("file/inside-a-file");
    write_favorite(At("file"), "http://x.example/");
    const std::string error = strerror(ENOTDIR);

    struct Case {
        uint32 what;
        const char* refPath;  // nullptr: no "refs" at all
        std::string text;
    };
    // Nothing follows "Path: " because the failed lookup gave no path. Where strerror says "Not a
    // directory", the third text ends in "Error:Not a directory".
    const Case cases[] = {
        { MSG_SRC_REFS, nullptr, "Directory not found !" },
        { MSG_DST_REFS, nullptr, "Directory not found !" },
        { MSG_SRC_REFS, missing.c_str(), "Could not get Path!\nPath: \nError:" + error },
        { MSG_DST_REFS, missing.c_str(),
            "Could not get Destination-Path!\nPath: \nError:" + error },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        system->ClearRecords();
        BMessage message(c.what);
        if (c.refPath != nullptr) {
            entry_ref ref(c.refPath);
            message.AddRef("refs", &ref);
        }
        Send(&message);
        // This local list hides the fixture's alerts member inside the loop; after the loop the
        // name means the scripted answers again.
        const std::vector<AlertRequest> alerts = system->Alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "ERROR");
        EXPECT_EQ(alerts[0].text, c.text);
        EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "Quit", "Oops!" }));
        EXPECT_EQ(alerts[0].type, B_WARNING_ALERT);
        // The alert was answered with its last button, "Oops!", so the application goes on at step
        // 1 with neither location chosen.
        EXPECT_EQ(app->Step(), 1);
        EXPECT_FALSE(app->SourceChosen());
        EXPECT_FALSE(app->DestinationChosen());
        EXPECT_EQ(BookHandler->sourcePath.InitCheck(), B_NO_INIT);
    }

    // "Quit" ends the application.
    alerts.answers["ERROR"] = 0;
    BMessage noRefs(MSG_SRC_REFS);
    // Send would wait for the application to be idle again, but this one quits, so the message is
    // posted directly.
    ASSERT_EQ(app->PostMessage(&noRefs), B_OK);
    EXPECT_TRUE(WaitForEnd());
}

TEST_F(Commands, TheQuitButtonAndTheCloseBoxEndTheApplication)
{
    Start();
    // The button is looked up under the window's lock, which is let go before the click so that
    // this thread does not hold it while the click is handled.
    Win_Bookmarks::LockMain();
    BView* quit = wizard_views(Win_Main).quitButton;
    Win_Bookmarks::UnlockMain();
    HeadlessWindowSystem::Click(quit, BPoint(5, 5));
    EXPECT_TRUE(WaitForEnd());
    // A second application is started below, so the run that has ended is cleared up first.
    Stop();

    Start();
    HeadlessWindowSystem::PressClose(Win_Main);
    EXPECT_TRUE(WaitForEnd());
}

TEST_F(Commands, AWrongSourceIsRefusedWhenChosenWithItsReasonAndNoAlert)
{
    const std::string page = At("page.html");
    write_file(page, "<html><body><p>Just a page</p></body></html>\n");
    const std::string empty = At("empty");
    make_dir(empty);
    const std::string favorites = At("favorites");
    make_dir(favorites);
    write_favorite(favorites + "/Search.url", "http://search.example/");
    // With a destination that can be taken, the source is the sole reason for the forward button
    // to stay off.
    const std::string destination = At("destination");
    make_dir(destination);

    struct Case {
        int32 browser;
        std::string refused;
        std::string status;
        std::string taken;  // a source of the store, taken after the refusal
    };
    // The favorites folder is a right source for Explorer and a wrong one for NetPositive: a
    // refusal depends on the browser picked, not on the folder alone. An empty last field skips
    // the second half of the loop.
    const Case cases[] = {
        { BROWSER_NETSCAPE, page,
            "Not taken: page.html: it is not a bookmark file (it holds no bookmark entries). "
            "Choose the source file.",
            "" },
        { BROWSER_EXPLORER, empty,
            "Not taken: empty: it holds no Favorites (.url files). Choose the source folder.",
            favorites },
        { BROWSER_NETPOSITIVE, favorites,
            "Not taken: favorites: it holds no bookmark files (files with a META:url "
            "attribute). Choose the source folder.",
            "" },
    };
    // Status and button are read in one visit to the window, so they belong to the same moment; a
    // window that is gone gives an empty text and false.
    auto shown = [&] {
        std::pair<std::string, bool> state;
        WithWindow([&](Win_Bookmarks* window) {
            state = { wizard_views(window).locationStatus->Text(),
                wizard_views(window).forwardButton->IsEnabled() };
        });
        return state;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        Start();
        ChooseBrowsers(c.browser, BROWSER_EXPLORER);
        Send(MSG_FWD);
        ChooseDestination(destination);
        ChooseSource(c.refused);
        EXPECT_FALSE(app->SourceChosen());
        EXPECT_EQ(BookHandler->sourcePath.InitCheck(), B_NO_INIT);
        EXPECT_EQ(shown(), std::make_pair(c.status, false));
        EXPECT_TRUE(system->Alerts().empty());
        if (!c.taken.empty()) {
            ChooseSource(c.taken);
            EXPECT_EQ(shown(),
                std::make_pair(std::string("Both chosen: forward reads the source."), true));
            // A wrong choice after a right one leaves the right one standing.
            ChooseSource(c.refused);
            EXPECT_STREQ(BookHandler->sourcePath.Path(), c.taken.c_str());
            EXPECT_EQ(shown().second, true);
            // A search with rfind from position 0 can match only at the start, so this asks for
            // the prefix. The status tells of the refusal while the button stays on for the
            // earlier source.
            EXPECT_EQ(shown().first.rfind("Not taken: ", 0), 0u) << shown().first;
        }
        // Each case gets an application of its own, so the next one starts at step 0 with no
        // source set.
        Stop();
        system->ClearRecords();
    }
}

TEST_F(Commands, EachBrowserButtonTellsWhatItsStoreIsToday)
{
    Start();
    WithWindow([](Win_Bookmarks* window) {
        const std::vector<const Store*> offered = offered_stores();
        for (MRadioGroup* group :
            { wizard_views(window).importFrom, wizard_views(window).exportTo }) {
            // A failed ASSERT leaves this lambda, which keeps the loop below from reading past the
            // offered stores. Button i stands for store i, the order RadioIndexOf relies on as
            // well.
            ASSERT_EQ(group->CountButtons(), static_cast<int32>(offered.size()));
            for (int32 i = 0; i < group->CountButtons(); i++)
                EXPECT_STREQ(group->ButtonHelpAt(i), offered[static_cast<size_t>(i)]->description);
        }
        // The store's code serves as the button's index here. The text is spelled out, so a
        // changed description fails here even though the loop above would still agree.
        EXPECT_STREQ(wizard_views(window).importFrom->ButtonHelpAt(BROWSER_NETPOSITIVE),
            "Netpositive: a folder of bookmark files with attributes, as Haiku's WebPositive keeps "
            "them");
    });
}

TEST_F(Commands, TheLocationFieldsCannotBeTypedInto)
{
    Start();
    Send(MSG_FWD);
    BTextView* field = nullptr;
    WithWindow([&](Win_Bookmarks* window) {
        // Child 0 of the control is the text view that would take the keys.
        field = static_cast<BTextView*>(wizard_views(window).sourceControl->ChildAt(0));
    });
    HeadlessWindowSystem::Type(field, "typed");
    WithWindow([&](Win_Bookmarks* window) {
        EXPECT_EQ(std::string(field->Text()), "");
        // No source is chosen, so the text is empty and the default location shows only as a
        // placeholder.
        EXPECT_EQ(std::string(wizard_views(window).sourceControl->Placeholder()),
            DefaultLocation(BROWSER_EXPLORER));
    });
}

}  // namespace
