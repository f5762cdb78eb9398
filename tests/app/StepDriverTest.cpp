// What each wizard step shows and does, driven through the application's messages.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <BarberPole.h>
#include <BookmarkCLV.h>
#include <BookmarkColumns.h>
#include <BookmarkHandler.h>
#include <BookmarkItem.h>
#include <BubbleHelper.h>
#include <LayeredGroup.h>
#include <MBorder.h>
#include <MRadioGroup.h>
#include <MStringView.h>
#include <MTextControl.h>
#include <MediaButtons.h>
#include <OS.h>
#include <Stores.h>
#include <UserHome.h>
#include <Win_Bookmarks.h>
#include <WizardViews.h>

#include "WizardFixture.h"

using namespace gftest;

namespace {

// Plain copies of what the window shows at one moment, so that a test can compare them after the
// access to the window has ended. The numbers start at -1, a value no test expects, so a snapshot
// that was never filled in cannot pass for page 0 or an empty list.
struct WindowState {
    int32 page = -1;
    int32 activity = -1;
    std::string backHelp;
    std::string forwardHelp;
    bool backEnabled = false;
    bool forwardEnabled = false;
    std::string source;
    std::string destination;
    std::string sourceHint;  // the fields' placeholders
    std::string destinationHint;
    std::string locationStatus;
    std::string status;
    std::string result;
    std::string counts;   // the final page's numbers
    std::string caption;  // what it says above the destination
    int32 rows = -1;
    bool spinning = false;
};

// Adds three helpers to the WizardTest fixture: a snapshot of the window, a small source tree with
// a known number of rows, and a real button click. The tests drive the wizard mostly with Send and
// use the click where it matters whether the button is enabled.
class StepDriver : public WizardTest {
protected:
    // Each call takes a new snapshot, so calling it again after a message shows the new state,
    // while several fields that must belong to the same moment should come from one stored result.
    // The check on WithWindow is an EXPECT because ASSERT macros only work in functions returning
    // void; on failure the caller gets the defaults.
    WindowState State()
    {
        WindowState state;
        EXPECT_TRUE(WithWindow([&](Win_Bookmarks* window) {
            const WizardViews& views = wizard_views(window);
            BubbleHelper* help = BubbleHelper::Current();
            state.page = views.pages->ActiveLayer();
            state.activity = views.activityLayers->ActiveLayer();
            state.backHelp = help->HelpFor(views.backButton);
            state.forwardHelp = help->HelpFor(views.forwardButton);
            state.backEnabled = views.backButton->IsEnabled();
            state.forwardEnabled = views.forwardButton->IsEnabled();
            state.source = views.sourceControl->Text();
            state.destination = views.destinationControl->Text();
            state.sourceHint = views.sourceControl->Placeholder();
            state.destinationHint = views.destinationControl->Placeholder();
            state.locationStatus = views.locationStatus->Text();
            // The status line of the list page is the label of the border around the list, not a
            // view of its own.
            state.status = views.listBorder->Label();
            state.result = views.resultPath->Text();
            state.counts = views.resultCounts->Text();
            state.caption = views.resultCaption->Text();
            // Folder rows count as well: the tree from MakeFavorites gives 3, for two bookmarks
            // and one folder.
            state.rows = views.bookmarkList->FullListCountItems();
            state.spinning = views.busyBar->IsRunning();
        }));
        return state;
    }

    // A Favorites tree of a bookmark at the top and a folder with one inside.
    std::string MakeFavorites(const std::string& name, const std::string& folder = "News")
    {
        // Several tests rely on exactly this content: rows named Search, the folder and Daily, 3
        // in all. Adding an entry here changes their row counts, tick sequences and final page
        // numbers.
        const std::string top = At(name);
        make_dir(top + "/" + folder);
        write_favorite(top + "/Search.url", "http://search.example/");
        write_favorite(top + "/" + folder + "/Daily.url", "http://daily.example/");
        return top;
    }

    // Unlike Send, which delivers the message whatever the button's state, this goes through the
    // button, so a disabled one has no effect. It waits until the application is idle, since the
    // step would otherwise be read before the click was handled. A failed ASSERT leaves only this
    // helper, not the calling test.
    void ClickButton(BView* button)
    {
        HeadlessWindowSystem::Click(button, BPoint(5, 5));
        ASSERT_TRUE(app->WaitIdle());
    }
};

TEST_F(StepDriver, EachStepShowsItsPageAndTooltipsAndTheExportEndsOnTheFinalPage)
{
    Start();
    const std::string destination = At("out");
    make_dir(destination);

    // Step and page are kept apart because they stop matching at the end: step 4 shows page 3.
    struct Expected {
        int32 step, page;
        const char* back;
        const char* forward;
    };
    // Page and tooltips come from one snapshot, so they describe the same moment. The trace names
    // the step, because every failure in here is reported at the same few lines whichever call
    // caused it.
    auto check = [&](const Expected& expected) {
        SCOPED_TRACE(testing::Message() << "step " << expected.step);
        EXPECT_EQ(app->Step(), expected.step);
        const WindowState state = State();
        EXPECT_EQ(state.page, expected.page);
        EXPECT_EQ(state.backHelp, expected.back);
        EXPECT_EQ(state.forwardHelp, expected.forward);
    };
    // The constructor's tooltips are those of step 0.
    check({ 0, 0, "Cannot go back", "Select Bookmark-Locations" });
    // These five tooltips do not belong to a step, so they are checked once, here at the start.
    WithWindow([](Win_Bookmarks* window) {
        BubbleHelper* help = BubbleHelper::Current();
        EXPECT_EQ(help->HelpFor(wizard_views(window).importFrom), "Browser to import from");
        EXPECT_EQ(help->HelpFor(wizard_views(window).exportTo), "Browser to export to");
        EXPECT_EQ(help->HelpFor(wizard_views(window).sourceButton), "Select Source");
        EXPECT_EQ(help->HelpFor(wizard_views(window).destinationButton), "Select Destination");
        EXPECT_EQ(help->HelpFor(wizard_views(window).quitButton), "Quit Application");
    });
    // Back at step 0 must change nothing: the check after it repeats the values of the one before.
    Send(MSG_RWD);
    check({ 0, 0, "Cannot go back", "Select Bookmark-Locations" });
    Send(MSG_FWD);
    check({ 1, 1, "Select Browsers", "Select Bookmarks to export" });
    ChooseSource(MakeFavorites("favorites"));
    ChooseDestination(destination);
    Send(MSG_FWD);
    check({ 2, 2, "Select Bookmark-Locations", "Go !" });
    EXPECT_EQ(State().status, "Ready.");
    EXPECT_EQ(State().rows, 3);

    // Step 3 exports with the list page in view and posts the move to step 4.
    Send(MSG_FWD);
    // One Send covers two steps. When it returns, the posted move has been handled too, so the
    // test sees step 4 and never catches the wizard at 3.
    check({ 4, 3, "Select Bookmarks to export", "Finished." });
    EXPECT_EQ(State().result, destination);
    // Forward is shut on the last page, yet the message can still arrive. The Send below delivers
    // it past the button and expects step and page to stay as they are.
    EXPECT_FALSE(State().forwardEnabled);
    EXPECT_TRUE(std::filesystem::exists(destination + "/Search"));
    Send(MSG_FWD);
    check({ 4, 3, "Select Bookmarks to export", "Finished." });

    // Back from step 4 is step 3 with a window update: the export runs again.
    std::filesystem::remove_all(destination + "/Search");
    // With the first export's file deleted, finding it again below proves that a second export
    // really ran and that the page was not merely shown again.
    Send(MSG_RWD);
    check({ 4, 3, "Select Bookmarks to export", "Finished." });
    // This label lies on the list page, behind the final page. It keeps the text of the running
    // export.
    EXPECT_EQ(State().status, "Exporting...");
    EXPECT_TRUE(std::filesystem::exists(destination + "/Search"));
    EXPECT_EQ(State().result, destination);
}

TEST_F(StepDriver, DefaultLocationsDependOnTheBrowsersTakenAtStepOneAndCountOnlyWhereTheyExist)
{
    // One pair of browsers with the locations expected at step 1. Each location is expected in
    // exactly one of two places, the field's text or its placeholder, and sourceSet and
    // destinationSet say which.
    struct Case {
        int32 importBrowser, exportBrowser;
        bool defaultExists;  // the NetPositive folder in the home folder
        std::string source;  // shown as a path where it is set, else as a hint
        std::string destination;
        bool sourceSet, destinationSet;
        const char* status;
    };
    const std::string netPositive = DefaultLocation(BROWSER_NETPOSITIVE);
    const std::string explorer = DefaultLocation(BROWSER_EXPLORER);
    const std::string netscape = DefaultLocation(BROWSER_NETSCAPE);
    // Only the NetPositive folder is ever created, so only that default can be set. In the first
    // case it is the destination, which is filled in but still asked for, so the status names both
    // folders. In the second it is the source, which counts at once, so only the destination is
    // asked for. Netscape's status speaks of files instead of folders.
    const Case cases[] = {
        { BROWSER_EXPLORER, BROWSER_NETPOSITIVE, true, explorer, netPositive, false, true,
            "Choose the source folder and the destination folder." },
        { BROWSER_NETPOSITIVE, BROWSER_EXPLORER, true, netPositive, explorer, true, false,
            "Choose the destination folder." },
        { BROWSER_NETSCAPE, BROWSER_NETSCAPE, true, netscape, netscape, false, false,
            "Choose the source file and the destination file." },
        // Not there: shown as a hint, like the Explorer and Netscape ones.
        { BROWSER_EXPLORER, BROWSER_NETPOSITIVE, false, explorer, netPositive, false, false,
            "Choose the source folder and the destination folder." },
        { BROWSER_NETPOSITIVE, BROWSER_EXPLORER, false, netPositive, explorer, false, false,
            "Choose the source folder and the destination folder." },
    };
    // The defaults lie in the user's home folder, shown in full.
    EXPECT_EQ(
        netPositive, std::string(user_home_folder()) + "/config/settings/NetPositive/Bookmarks");
    // Every case runs the application from Start to Stop, so no location or flag from one case
    // reaches the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << "import " << c.importBrowser << ", export " << c.exportBrowser
            << (c.defaultExists ? ", default there" : ", no default"));
        // The first three cases create the NetPositive folder and the last two need it absent, so
        // the home folder is cleared before each case rather than once.
        std::filesystem::remove_all(user_home_folder());
        if (c.defaultExists)
            make_dir(netPositive);
        Start();
        ChooseBrowsers(c.importBrowser, c.exportBrowser);
        Send(MSG_FWD);
        const WindowState state = State();
        // A hint is the empty field's placeholder, never its text.
        EXPECT_EQ(state.source, c.sourceSet ? c.source : "");
        EXPECT_EQ(state.sourceHint, c.sourceSet ? "" : c.source);
        EXPECT_EQ(state.destination, c.destinationSet ? c.destination : "");
        EXPECT_EQ(state.destinationHint, c.destinationSet ? "" : c.destination);
        EXPECT_EQ(state.locationStatus, c.status);
        EXPECT_EQ(app->ImportChoice(), c.importBrowser);
        EXPECT_EQ(app->ExportChoice(), c.exportBrowser);
        EXPECT_EQ(BookHandler->importBrowser, c.importBrowser);
        // A BPath that was never set reports B_NO_INIT. A default shown only as a hint must
        // therefore leave the handler's path unset too, not just the text field empty.
        EXPECT_EQ(BookHandler->sourcePath.InitCheck() != B_NO_INIT, c.sourceSet);
        EXPECT_EQ(BookHandler->destinationPath.InitCheck() != B_NO_INIT, c.destinationSet);
        // A default source is usable at once; a default destination still has to be chosen.
        EXPECT_EQ(app->SourceChosen(), c.sourceSet);
        // This holds for all five cases, even the first, where the destination path is set. That
        // is why forward is expected shut throughout.
        EXPECT_FALSE(app->DestinationChosen());
        EXPECT_FALSE(state.forwardEnabled);
        // The application has to end inside the loop, before the next round removes the home
        // folder and starts another one.
        Stop();
    }
}

TEST_F(StepDriver, ANetPositiveSourceDefaultThatIsNotThereWaitsForTheUsersChoice)
{
    // The NetPositive folder is deliberately not created here, so the default source stays a mere
    // hint.
    Start();
    ChooseBrowsers(BROWSER_NETPOSITIVE, BROWSER_EXPLORER);
    Send(MSG_FWD);
    EXPECT_FALSE(app->SourceChosen());
    const std::string destination = At("destination");
    make_dir(destination);
    // The destination is chosen first, so that the source is the only thing missing when forward
    // is found shut. Choosing the source then has to be what opens it.
    ChooseDestination(destination);
    // Forward stays shut, so nothing is imported from nowhere and no alert comes.
    EXPECT_FALSE(State().forwardEnabled);
    Send(MSG_SRC_REQUEST);
    // With no source set, the file panel is expected to open in the home folder, not at the
    // default location that does not exist. The last panel in the list is the one just requested.
    EXPECT_EQ(system->Panels().back().directory, user_home_folder());
    const std::string source = At("source");
    make_dir(source);
    write_netpositive_bookmark(source + "/Search", "http://search.example/", "Search");
    ChooseSource(source);
    EXPECT_TRUE(State().forwardEnabled);
    EXPECT_EQ(State().source, source);
    Send(MSG_FWD);
    EXPECT_EQ(app->Step(), 2);
    EXPECT_TRUE(system->Alerts().empty());
}

TEST_F(StepDriver, ForwardNeedsBothLocationsAtStepOneAndIsAlwaysOpenAtStepZero)
{
    // The folder has to exist before the first visit to step 1. The test picks no browsers until
    // later, and this path is what the destination field is expected to hold from that first visit
    // on.
    const std::string netPositive = DefaultLocation(BROWSER_NETPOSITIVE);
    make_dir(netPositive);
    Start();
    EXPECT_TRUE(State().forwardEnabled);
    EXPECT_FALSE(State().backEnabled);
    Send(MSG_FWD);
    EXPECT_FALSE(State().forwardEnabled);
    EXPECT_TRUE(State().backEnabled);

    // A disabled button sends nothing.
    Win_Bookmarks::LockMain();
    // The pointers are fetched under the window's lock and used after it is released. That works
    // as long as the same window lives on, so the test must not restart the application between
    // the clicks.
    BView* forward = wizard_views(Win_Main).forwardButton;
    BView* back = wizard_views(Win_Main).backButton;
    Win_Bookmarks::UnlockMain();
    ClickButton(forward);
    EXPECT_EQ(app->Step(), 1);

    // Going back before both are chosen must not leave the user stuck.
    ClickButton(back);
    EXPECT_EQ(app->Step(), 0);
    // Forward opens again at step 0 although neither location is chosen, because the need for both
    // applies to step 1 only.
    EXPECT_TRUE(State().forwardEnabled);
    EXPECT_FALSE(State().backEnabled);
    ClickButton(forward);
    EXPECT_EQ(app->Step(), 1);

    const std::string source = MakeFavorites("source");
    ChooseSource(source);
    EXPECT_TRUE(app->SourceChosen());
    EXPECT_EQ(State().source, source);
    // The destination field already shows the NetPositive default at this point, but a default
    // destination does not count as chosen, so one chosen source is not enough.
    EXPECT_FALSE(State().forwardEnabled);

    // Other browsers chosen on the way keep the chosen location and its flag.
    ClickButton(back);
    // The source was picked while another import browser was selected. The new import choice is
    // taken, but it must replace neither the path nor its flag.
    ChooseBrowsers(BROWSER_NETSCAPE, BROWSER_EXPLORER);
    ClickButton(forward);
    EXPECT_EQ(app->ImportChoice(), BROWSER_NETSCAPE);
    EXPECT_EQ(State().source, source);
    EXPECT_TRUE(app->SourceChosen());
    // The NetPositive default set on the first visit stays; it was never chosen.
    EXPECT_EQ(State().destination, netPositive);
    EXPECT_FALSE(app->DestinationChosen());
    EXPECT_FALSE(State().forwardEnabled);

    const std::string destination = At("destination");
    make_dir(destination);
    ChooseDestination(destination);
    EXPECT_TRUE(app->DestinationChosen());
    EXPECT_EQ(State().destination, destination);
    EXPECT_TRUE(State().forwardEnabled);
}

// Source and destination get the same default folder here, so the two sides differ only in how a
// default counts: the source is taken as chosen, while the destination holds forward back until
// the user picks one.
TEST_F(StepDriver, ANetPositiveSourceDefaultCountsAsChosen)
{
    const std::string netPositive = DefaultLocation(BROWSER_NETPOSITIVE);
    make_dir(netPositive);
    Start();
    ChooseBrowsers(BROWSER_NETPOSITIVE, BROWSER_NETPOSITIVE);
    Send(MSG_FWD);
    EXPECT_TRUE(app->SourceChosen());
    EXPECT_STREQ(BookHandler->sourcePath.Path(), netPositive.c_str());
    EXPECT_STREQ(BookHandler->destinationPath.Path(), netPositive.c_str());
    EXPECT_FALSE(State().forwardEnabled);
    const std::string destination = At("destination");
    make_dir(destination);
    ChooseDestination(destination);
    EXPECT_TRUE(State().forwardEnabled);
}

// Three imports run here: the first tree, the second tree chosen while the list is in view, and
// the second tree again after a step back and forward. Rows and records must show the latest
// import alone.
TEST_F(StepDriver, ASecondImportReplacesTheFirstAndAChosenSourceAtStepTwoImportsAgain)
{
    Start();
    const std::string first = MakeFavorites("first", "News");
    const std::string second = At("second");
    make_dir(second);
    write_favorite(second + "/Only.url", "http://only.example/");
    ImportFrom(BROWSER_EXPLORER, first, BROWSER_NETPOSITIVE, At());
    EXPECT_EQ(State().rows, 3);
    EXPECT_EQ(BookHandler->CountRecords(), 3);

    // No step back is needed: choosing a source while the list is shown imports it at once and
    // leaves the wizard at step 2. The row count falls from 3 to 1, so nothing of the first tree
    // is left.
    ChooseSource(second);
    EXPECT_EQ(app->Step(), 2);
    std::vector<RowState> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, "Only");
    EXPECT_EQ(BookHandler->CountRecords(), 1);
    EXPECT_EQ(State().status, "Ready.");
    EXPECT_FALSE(State().spinning);

    Send(MSG_RWD);
    Send(MSG_FWD);
    EXPECT_EQ(Rows().size(), 1u);
    // Unlike the records, this counter is not reset by a new import, and folders do not add to it:
    // 2 bookmarks from the first tree, then 1 and 1 from the second, make 4.
    EXPECT_EQ(BookHandler->urlCount, 4);  // counted across the three imports
}

// The list's ticks are the chosen pair's: a Firefox query
// and a recycle bin come unticked unless the destination keeps them for Firefox, and
// after a step back to another destination the ticks follow it. A bookmark
// without a title shows, and is written into a folder store, by its URL.
TEST_F(StepDriver, TheListsTicksFollowThePairAndAnUntitledBookmarkShowsItsUrl)
{
    // The four kinds of entry in order: a query, a bookmark with an empty title, a recycle bin
    // with one bookmark inside, and an ordinary bookmark that every destination should get.
    const std::string file = At("bookmarks.html");
    write_file(file,
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
        "<DT><A HREF=\"place:sort=8&amp;maxResults=10\">Most Visited</A>\n"
        "<DT><A HREF=\"https://example.com/a/b/?q=1\"></A>\n"
        "<DT><H3>$RECYCLE.BIN</H3>\n<DL><p>\n"
        "<DT><A HREF=\"https://deleted.example/\">Deleted</A>\n</DL><p>\n"
        "<DT><A HREF=\"https://kept.example/\">Kept</A>\n</DL><p>\n");
    const std::string destination = At("out");
    make_dir(destination);
    Start();
    // Returns title and tick of each row in list order. On the way it checks that every row's
    // selection agrees with its tick, so each use of the lambda tests that as well.
    auto ticks = [this] {
        std::vector<std::pair<std::string, bool>> shown;
        for (const RowState& row : Rows()) {
            EXPECT_EQ(row.checked, row.selected) << row.title;
            shown.emplace_back(row.title, row.checked);
        }
        return shown;
    };
    using Ticks = std::vector<std::pair<std::string, bool>>;
    ImportFrom(BROWSER_NETSCAPE, file, BROWSER_EXPLORER, destination);
    EXPECT_EQ(ticks(),
        (Ticks { { "Most Visited", false }, { "example.com/a/b", true }, { "$RECYCLE.BIN", false },
            { "Deleted", false }, { "Kept", true } }));

    // Two steps back are needed to change the pair: from the list to the locations, then to the
    // browsers. The new choice is taken on the way forward to step 1.
    Send(MSG_RWD);
    Send(MSG_RWD);
    ChooseBrowsers(BROWSER_NETSCAPE, BROWSER_NETSCAPE);
    Send(MSG_FWD);
    ChooseDestination(At("copy.html"));
    Send(MSG_FWD);
    ASSERT_EQ(app->Step(), 2);
    // From Netscape to Netscape everything is ticked, the query and the recycle bin included,
    // although the source file is still the same.
    EXPECT_EQ(ticks(),
        (Ticks { { "Most Visited", true }, { "example.com/a/b", true }, { "$RECYCLE.BIN", true },
            { "Deleted", true }, { "Kept", true } }));

    Send(MSG_RWD);
    Send(MSG_RWD);
    ChooseBrowsers(BROWSER_NETSCAPE, BROWSER_EXPLORER);
    Send(MSG_FWD);
    ChooseDestination(destination);
    Send(MSG_FWD);
    ASSERT_EQ(app->Step(), 2);
    EXPECT_FALSE(Rows().front().checked) << "the query is unticked again for Explorer";
    Send(MSG_FWD);
    ASSERT_EQ(app->Step(), 4);
    // The name shown for the untitled bookmark becomes its file name with slashes turned into
    // underscores, so example.com/a/b gives example.com_a_b.url. The URL inside stays whole, with
    // its query. The unticked rows leave no file or folder behind.
    EXPECT_EQ(DescribeTree(destination),
        (std::vector<std::string> { "F Kept.url | URL=https://kept.example/",
            "F example.com_a_b.url | URL=https://example.com/a/b/?q=1" }));
}

TEST_F(StepDriver, ANetscapeImportShowsTheProgressLayerAndNeverSpins)
{
    Start();
    // A bookmark file without a single entry.
    const std::string file = At("bookmarks.html");
    write_file(file, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n</DL><p>\n");
    ImportFrom(BROWSER_NETSCAPE, file, BROWSER_NETPOSITIVE, At());
    EXPECT_TRUE(app->SourceChosen());
    const WindowState state = State();
    // Layer 1 is the progress layer, layer 0 the busy bar. The source is a valid bookmark file
    // that happens to be empty, so it is accepted and the import runs, which makes the layer
    // choice visible even with no rows.
    EXPECT_EQ(state.activity, 1);
    EXPECT_FALSE(state.spinning);
    EXPECT_EQ(state.rows, 0);
    EXPECT_EQ(state.status, "Nothing to copy: the source holds no bookmarks.");
}

TEST_F(StepDriver, AForwardPostedBeforeAnySourceIsTakenReadsNothing)
{
    // The source refused, the forward button shut; a posted step still comes.
    const std::string page = At("page.html");
    write_file(page, "<html><body><p>Just a page</p></body></html>\n");
    Start();
    ChooseBrowsers(BROWSER_NETSCAPE, BROWSER_EXPLORER);
    Send(MSG_FWD);
    ChooseSource(page);
    ChooseDestination(At());
    EXPECT_FALSE(State().forwardEnabled);
    // Send delivers the message past the shut button, so the step is taken all the same. What
    // counts is that the list comes up empty with its explanation and that no alert appears.
    Send(MSG_FWD);
    EXPECT_EQ(app->Step(), 2);
    EXPECT_EQ(State().rows, 0);
    EXPECT_EQ(State().status, "Nothing to copy: the source holds no bookmarks.");
    EXPECT_TRUE(system->Alerts().empty());
}

// Every row has its handler; a code that no row has still gets none, and the
// wizard goes through to its end without reading or writing anything.
TEST_F(StepDriver, ABrowserCodeWithoutAHandlerImportsAndExportsNothingButFinishes)
{
    // The assertion below guards the premise: if a store is ever given this code, the test stops
    // there instead of failing later for reasons that are hard to see.
    constexpr int32 kNoStore = 99;
    ASSERT_EQ(find_store(kNoStore), nullptr);
    const std::string source = At("source.adr");
    write_favorite(source, "http://opera.example/");
    Start();
    const std::string destination = At("out");
    make_dir(destination);
    // The code is put in directly because it belongs to no store that could be picked.
    app->ForceChoices(kNoStore, kNoStore);
    Send(MSG_RWD);  // a window update at step 0 applies the defaults: there are none
    EXPECT_FALSE(app->SourceChosen());
    EXPECT_EQ(State().destination, "");

    // Step 1 takes the radio groups' choices again; force the code once more.
    Send(MSG_FWD);
    ChooseSource(source);
    ChooseDestination(destination);
    app->ForceChoices(kNoStore, kNoStore);
    Send(MSG_FWD);
    EXPECT_EQ(app->Step(), 2);
    EXPECT_EQ(State().status, "Nothing to copy: the source holds no bookmarks.");
    EXPECT_FALSE(State().forwardEnabled);
    EXPECT_EQ(State().rows, 0);
    EXPECT_EQ(State().activity, 0);  // no row to say otherwise: the busy bar
    Send(MSG_FWD);
    // Forward is shut at the list, but the posted message still runs the export step. With no
    // handler it writes nothing and must nevertheless move on to the final page.
    EXPECT_EQ(app->Step(), 4);
    EXPECT_EQ(State().page, 3);
    EXPECT_TRUE(std::filesystem::is_empty(destination));
    EXPECT_EQ(State().caption, "Nothing was written into:");
}

TEST_F(StepDriver, ForwardAtTheListWaitsForATickAndTheStatusLineSaysWhy)
{
    // A file that is no bookmark file: nothing was read, and forward stays shut.
    const std::string page = At("page.html");
    write_file(page, "<html><body><p>Just a page</p></body></html>\n");
    const std::string destination = At("out");
    make_dir(destination);
    Start();
    ImportFrom(BROWSER_NETSCAPE, page, BROWSER_EXPLORER, destination);
    EXPECT_EQ(State().status, "Nothing to copy: the source holds no bookmarks.");
    EXPECT_FALSE(State().forwardEnabled);
    // The address of the views is kept beyond the window access because the forward button is
    // clicked again much later. The application must therefore not be restarted before the last of
    // those clicks.
    WizardViews* views = nullptr;
    WithWindow([&](Win_Bookmarks* window) { views = &wizard_views(window); });
    ClickButton(views->forwardButton);
    EXPECT_EQ(app->Step(), 2) << "a shut forward button goes nowhere";
    EXPECT_TRUE(std::filesystem::is_empty(destination));

    // A real tree: ready; the status line follows every tick and untick.
    Send(MSG_RWD);
    Send(MSG_RWD);
    ChooseBrowsers(BROWSER_EXPLORER, BROWSER_EXPLORER);
    Send(MSG_FWD);
    ChooseSource(MakeFavorites("favorites"));
    Send(MSG_FWD);
    ASSERT_EQ(app->Step(), 2);
    ASSERT_EQ(State().rows, 3);
    // The rows build on each other and cannot be reordered. All is ticked at first; Search goes
    // off, leaving News and Daily; News goes off and takes Daily with it, so nothing is left;
    // Daily goes on with its folder; News clears both again; Search comes back alone.
    const struct {
        // Null means no click: the state is checked as the import left it.
        const char* click;
        const char* status;
    } steps[] = {
        { nullptr, "Ready." },
        { "Search", "Ready." },
        { "News", "Nothing is ticked." },
        { "Daily", "Ready." },  // ticks its folder again
        { "News", "Nothing is ticked." },
        { "Search", "Ready." },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.click != nullptr ? step.click : "after the import");
        if (step.click != nullptr)
            ClickCell(step.click, kCheckColumn);
        EXPECT_EQ(State().status, step.status);
        // Forward is expected open exactly when the status reads Ready, so the button and the line
        // explaining it can never disagree.
        EXPECT_EQ(State().forwardEnabled, std::string(step.status) == "Ready.");
    }
    // The table ends with only Search ticked. This click takes the last tick away, so the click on
    // forward must do nothing. Ticking Daily then opens it, and the export writes Daily and its
    // folder but not Search.
    ClickCell("Search", kCheckColumn);
    ClickButton(views->forwardButton);
    EXPECT_EQ(app->Step(), 2);
    ClickCell("Daily", kCheckColumn);
    ClickButton(views->forwardButton);
    EXPECT_EQ(app->Step(), 4);
    EXPECT_EQ(DescribeTree(destination),
        (std::vector<std::string> { "D News", "F News/Daily.url | URL=http://daily.example/" }));
}

TEST_F(StepDriver, TheFinalPageCountsWhatWasWrittenThereAlreadyRenamedFailedAndPassedOver)
{
    const std::string source = MakeFavorites("favorites");
    // With these two the source holds five rows: the bookmarks Search, Daily, Weekly and Full, and
    // the folder News. The three entries made after them never become rows; each ends up in one
    // part of the passed-over line.
    write_favorite(source + "/News/Weekly.url", "http://weekly.example/");
    write_favorite(source + "/Full.url", "http://full.example/");
    write_file(source + "/Notes.url", "[InternetShortcut]\nIconIndex=0\n");
    // Opening a pipe for reading waits for a writer, and there is none here. An import that opened
    // it like an ordinary file would hang the test.
    ASSERT_EQ(mkfifo((source + "/pipe").c_str(), 0644), 0);
    std::filesystem::create_directory_symlink("/proc/self", source + "/system");

    // Into NetPositive: "Search" is there already, "News/Daily" is another
    // bookmark's name, and "Full" is the same bookmark with no room left for
    // its attributes.
    const std::string destination = At("bookmarks");
    make_dir(destination + "/News");
    write_netpositive_bookmark(destination + "/Search", "http://search.example/", "Search");
    write_netpositive_bookmark(destination + "/News/Daily", "http://other.example/", "Daily");
    const std::string full = destination + "/Full";
    write_netpositive_bookmark(full, "http://full.example/", "Full");
    int filled = 0;
    // The falling sizes use the space up to the last byte: when no further 1000-byte value fits,
    // 100 bytes are tried, then 10, then 1. A name is counted only after success, so a failed one
    // is tried again with the next smaller size.
    for (size_t size : { 1000, 100, 10, 1 }) {
        const std::string value(size, 'f');
        while (setxattr(full.c_str(), ("user.fill" + std::to_string(filled)).c_str(), value.data(),
                   size, 0)
            == 0)
            filled++;
    }
    // Any other error also ends the loops, for example a file system that takes no such
    // attributes. Without this check the export of Full would then succeed and the counts below
    // would not fit.
    ASSERT_EQ(errno, ENOSPC) << "the attribute space could not be used up";

    Start();
    ImportFrom(BROWSER_EXPLORER, source, BROWSER_NETPOSITIVE, destination);
    ASSERT_EQ(State().rows, 5);
    EXPECT_EQ(system->Alerts().size(), 0u);
    Send(MSG_FWD);
    ASSERT_EQ(app->Step(), 4);
    ASSERT_EQ(system->Alerts().size(), 1u);
    EXPECT_EQ(system->Alerts()[0].text,
        "Bookmark \"" + full + "\" could not be written:\n" + strerror(ENOSPC));
    // Daily, under another name, and Weekly are written; Search and the folder News are there
    // already; Full fails. The renamed one is part of the written ones, so 2 + 1 + 1 gives the 4
    // bookmarks read.
    EXPECT_EQ(State().counts,
        "Written: 2 bookmarks, 0 folders.\n"
        "Of them under another name: 1 bookmark, 0 folders.\n"
        "There already: 1 bookmark, 1 folder.\n"
        "Failed: 1 bookmark, 0 folders.\n"
        "Read: 4 bookmarks, 1 folder.\n"
        "Passed over: 1 .url file without a URL line, 1 file that is no bookmark, 1 link out "
        "of the source.");
    EXPECT_EQ(State().caption, "You can find your Bookmarks in:");
    EXPECT_EQ(State().result, destination);

    // Again: what the first export wrote is there now, and nothing new is written.
    Send(MSG_RWD);
    ASSERT_EQ(app->Step(), 4);
    // Daily and Weekly have moved from written to there already, next to Search, and Full fails as
    // before: 0 + 3 + 1 is again 4. The renamed copy of Daily must be recognised, or each export
    // would add another. The line about other names is left out when nothing was written.
    EXPECT_EQ(State().counts,
        "Written: 0 bookmarks, 0 folders.\n"
        "There already: 3 bookmarks, 1 folder.\n"
        "Failed: 1 bookmark, 0 folders.\n"
        "Read: 4 bookmarks, 1 folder.\n"
        "Passed over: 1 .url file without a URL line, 1 file that is no bookmark, 1 link out "
        "of the source.");
    EXPECT_EQ(State().caption, "Nothing new was written; your Bookmarks were there already, in:");
}

TEST_F(StepDriver, AnExportThatCannotStartCountsEveryTickedRecordAsNotWritten)
{
    // The destination file is no bookmark file: it is never touched.
    const std::string source = MakeFavorites("favorites");
    const std::string file = At("page.html");
    write_file(file, "<html><body><p>Just a page</p></body></html>\n");
    Start();
    ImportFrom(BROWSER_EXPLORER, source, BROWSER_NETSCAPE, file);
    // Unticking Search separates the two counts below: the not-written line covers only the ticked
    // Daily and News, while the read line still has both bookmarks.
    ClickCell("Search", kCheckColumn);
    Send(MSG_FWD);
    ASSERT_EQ(app->Step(), 4);
    // There is one alert for the whole export, not one for each ticked record.
    ASSERT_EQ(system->Alerts().size(), 1u);
    EXPECT_EQ(State().counts,
        "Written: 0 bookmarks, 0 folders.\n"
        "Not written: 1 bookmark, 1 folder.\n"
        "Read: 2 bookmarks, 1 folder.");
    EXPECT_EQ(State().caption, "Nothing was written into:");
    EXPECT_EQ(read_file(file), "<html><body><p>Just a page</p></body></html>\n");
}

TEST_F(StepDriver, ClosingTheWindowDuringAnImportLetsItFinishAndQuitsTheApplication)
{
    // A link back to the top makes the import stop at an info alert; the
    // window is closed while it waits.
    const std::string source = MakeFavorites("looped");
    std::filesystem::create_directory_symlink(source, source + "/News/again");
    Start();
    // Atomic because the alert script sets it while the test body is waiting for the application,
    // so the two may run on different threads.
    std::atomic<bool> closedDuringImport { false };
    // Every alert is answered with its last button, but only the one titled INFO closes the window
    // first. The import cannot go on until the script returns, which keeps it in progress during
    // the close.
    system->SetAlertScript([&](const AlertRequest& request) {
        if (request.title == "INFO") {
            Win_Bookmarks* window = Win_Main;
            HeadlessWindowSystem::PressClose(window);
            // Waits at most 2000 times 5 ms, about 10 seconds, for the window to be gone. The loop
            // can also end by running out of time, so the flag is set from the count and not
            // simply to true.
            for (int i = 0; i < 2000 && system->CountServedWindows() > 0; i++)
                snooze(5000);
            closedDuringImport = system->CountServedWindows() == 0;
        }
        return static_cast<int32>(request.buttons.size()) - 1;
    });
    ChooseBrowsers(BROWSER_EXPLORER, BROWSER_NETPOSITIVE);
    Send(MSG_FWD);
    ChooseSource(source);
    ChooseDestination(At());
    // Posted directly, since the application quits in the course of this step. The test then waits
    // for that end instead of for an idle application.
    ASSERT_EQ(app->PostMessage(MSG_FWD), B_OK);

    ASSERT_TRUE(WaitForEnd()) << "the application did not quit";
    EXPECT_TRUE(closedDuringImport);
    // The whole tree was read: Search, News, Daily and the looping link's folder.
    EXPECT_EQ(BookHandler->CountRecords(), 4);
    // The import finished, but the wizard went no further: no export was started after the window
    // was closed.
    EXPECT_EQ(app->Step(), 2);
}

// The list page reads the destination for what the export will do, and reads
// it again after the ticks change; the export then does what the marks said.
TEST_F(StepDriver, TheListMarksWhatTheExportWillDoAndFollowsTheTicks)
{
    const std::string source = At("favorites");
    make_dir(source);
    write_favorite(source + "/Home page.url", "http://home.example/");
    write_favorite(source + "/Wiki copy.url", "http://wiki.example/");
    write_favorite(source + "/Wiki.url", "http://wiki.example/");
    const std::string destination = At("converted");
    make_dir(destination);
    // The two files stand for the two ways a name can be taken: Home page has the same URL as in
    // the source and counts as there already, while Wiki has another URL, so the source's Wiki
    // needs a different name.
    write_favorite(destination + "/Home page.url", "http://home.example/");
    write_favorite(destination + "/Wiki.url", "http://other.example/");
    const std::vector<std::string> before = DescribeTree(destination);

    // Reads the title column as displayed, with any mark appended to the title, which is what the
    // user sees. The loop stops at the first index that yields no item.
    auto titleCells = [&] {
        std::vector<std::string> cells;
        WithWindow([&](Win_Bookmarks* window) {
            BookmarkCLV* list = wizard_views(window).bookmarkList;
            for (int32 i = 0; list->FullListItemAt(i) != nullptr; i++)
                cells.push_back(static_cast<BookmarkItem*>(list->FullListItemAt(i))
                                    ->GetColumnContentText(kTitleColumn));
        });
        return cells;
    };
    // The marks can appear after the step itself is done, so the cells are read again every 20 ms,
    // up to 200 times, about 4 seconds of waiting. The result comes from one more reading at the
    // end.
    auto cellsBecome = [&](const std::vector<std::string>& wanted) {
        for (int tries = 0; tries < 200 && titleCells() != wanted; tries++)
            snooze(20000);
        return titleCells() == wanted;
    };

    Start();
    // Wiki copy gets no mark because its name is free and its URL comes up for the first time.
    // Wiki repeats that URL and also finds its name taken, hence the repeat mark together with the
    // numbered name.
    ImportFrom(BROWSER_EXPLORER, source, BROWSER_EXPLORER, destination);
    // "Wiki copy.url" is listed before "Wiki.url", so "Wiki" is the repeat.
    EXPECT_TRUE(cellsBecome(
        { "Home page \u2014 already there", "Wiki copy", "Wiki \u2014 repeat; as Wiki (2).url" }))
        << testing::PrintToString(titleCells());
    // Working out the marks may only read the destination: its tree must be the same as before the
    // import.
    EXPECT_EQ(DescribeTree(destination), before);

    // An unticked row will not be written: its mark goes.
    ClickCell("Home page", kCheckColumn);
    EXPECT_TRUE(cellsBecome({ "Home page", "Wiki copy", "Wiki \u2014 repeat; as Wiki (2).url" }))
        << testing::PrintToString(titleCells());
    ClickCell("Home page", kCheckColumn);
    EXPECT_TRUE(cellsBecome(
        { "Home page \u2014 already there", "Wiki copy", "Wiki \u2014 repeat; as Wiki (2).url" }))
        << testing::PrintToString(titleCells());

    Send(MSG_FWD);
    ASSERT_EQ(app->Step(), 4);
    // The counts match the marks: Wiki copy and Wiki (2).url are the two written, the second of
    // them under another name, and Home page was there already, which accounts for the 3 read.
    EXPECT_EQ(State().counts,
        "Written: 2 bookmarks, 0 folders.\n"
        "Of them under another name: 1 bookmark, 0 folders.\n"
        "There already: 1 bookmark, 0 folders.\n"
        "Read: 3 bookmarks, 0 folders.");
}

}  // namespace
