// The real program's window on the Qt window system under an X server: a user
// clicks through all four pages with real input events (mouse clicks, and
// paths typed into the file dialogs), and the written tree is checked. Each
// page is saved as a screenshot (into $GLEANFOLD_SCREENSHOTS when set; the
// stores go to $GLEANFOLD_STORES when set, a folder the test empties first).
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <Bookmark.h>
#include <BookmarkCLV.h>
#include <BookmarkHandler.h>
#include <BookmarkItem.h>
#include <CLVContainerView.h>
#include <ColumnListQtDriver.h>
#include <Entry.h>
#include <LayeredGroup.h>
#include <LayoutQtDriver.h>
#include <MBorder.h>
#include <MButton.h>
#include <MRadioGroup.h>
#include <MStringView.h>
#include <MTextControl.h>
#include <MediaButtons.h>
#include <Message.h>
#include <OS.h>
#include <Stores.h>
#include <UseQtWindowSystem.h>
#include <Win_Bookmarks.h>
#include <WizardViews.h>

#include <App_Bookmarks.h>

#include "WizardFixture.h"
#include "XUser.h"

namespace fs = std::filesystem;
using namespace gftest;

namespace {

struct Point {
    int x, y;
};

// Drives the shown wizard from a thread of its own while the main thread runs
// the application and Qt.
class User {
public:
    explicit User(ObservedApp* app, std::string shots) : fApp(app), fShots(std::move(shots)) { }

    // Centres of the pixels of exactly this colour in the screen rectangle,
    // one per band of rows (the check boxes of the shown rows, top to bottom).
    std::vector<Point> FindColour(BRect rect, uint8 r, uint8 g, uint8 b)
    {
        const int left = static_cast<int>(rect.left), top = static_cast<int>(rect.top);
        const int width = static_cast<int>(rect.Width()) + 1,
                  height = static_cast<int>(rect.Height()) + 1;
        const std::string pixels = GrabScreen(rect);
        std::vector<Point> centres;
        if (pixels.size() < static_cast<size_t>(width * height * 3))
            return centres;
        int bandTop = -1, bandBottom = -1;
        long sumX = 0, count = 0;
        auto close = [&] {
            if (count > 0)
                centres.push_back(
                    { left + static_cast<int>(sumX / count), top + (bandTop + bandBottom) / 2 });
            count = 0;
            sumX = 0;
            bandTop = -1;
        };
        for (int y = 0; y < height; y++) {
            bool any = false;
            for (int x = 0; x < width; x++) {
                const size_t at = static_cast<size_t>((y * width + x) * 3);
                if (static_cast<uint8>(pixels[at]) == r && static_cast<uint8>(pixels[at + 1]) == g
                    && static_cast<uint8>(pixels[at + 2]) == b) {
                    any = true;
                    sumX += x;
                    count++;
                }
            }
            if (any) {
                if (bandTop < 0)
                    bandTop = y;
                bandBottom = y;
            } else if (bandTop >= 0 && y - bandBottom > 2) {
                close();
            }
        }
        close();
        return centres;
    }

    // Gives the wizard window the keyboard focus, as a window manager would on a click.
    void FocusWindow()
    {
        const std::string id = VisibleWindow("^Gleanfold$");
        ASSERT_FALSE(id.empty());
        EXPECT_TRUE(Shell("xdotool windowfocus " + id));
        snooze(300000);
    }

    // Presses Tab `presses` times in the window and returns the views whose
    // look changed on the way: each one that took the keyboard focus shows it.
    std::vector<BView*> TabThrough(const std::vector<BView*>& views, int presses)
    {
        const BRect frame
            = ReadWindow<BRect>([](Win_Bookmarks* window) { return window->Frame(); });
        const int width = static_cast<int>(frame.Width()) + 1;
        std::vector<BRect> rects;
        for (BView* view : views) {
            BRect rect = ScreenRect(view);
            rect.OffsetBy(-frame.left, -frame.top);
            rects.push_back(rect);
        }
        FocusWindow();
        std::vector<bool> changed(views.size(), false);
        std::string before = GrabScreen(frame);
        for (int press = 0; press < presses; press++) {
            EXPECT_TRUE(Shell("xdotool key Tab"));
            snooze(250000);
            const std::string after = GrabScreen(frame);
            if (after.size() != before.size())
                continue;
            for (size_t v = 0; v < views.size(); v++) {
                for (int y = static_cast<int>(rects[v].top); y <= rects[v].bottom && !changed[v];
                     y++) {
                    const size_t start
                        = static_cast<size_t>((y * width + static_cast<int>(rects[v].left)) * 3);
                    const size_t length
                        = static_cast<size_t>((static_cast<int>(rects[v].Width()) + 1) * 3);
                    if (start + length <= after.size()
                        && before.compare(start, length, after, start, length) != 0)
                        changed[v] = true;
                }
            }
            before = after;
        }
        std::vector<BView*> reached;
        for (size_t v = 0; v < views.size(); v++)
            if (changed[v])
                reached.push_back(views[v]);
        return reached;
    }

    void Screenshot(const std::string& name) { SaveWindowPicture(fShots + "/" + name); }

    ObservedApp* fApp;
    std::string fShots;
};

// The tick of a checked row and the cross of an unchecked one, as drawn.
constexpr uint8 kTickGreen[3] = { 0, 204, 0 };
constexpr uint8 kCrossRed[3] = { 255, 0, 0 };

TEST(QtWizard, AUserConvertsNetPositiveBookmarksToFavoritesByClicksAndTyping)
{
    if (!HaveXTools())
        GTEST_SKIP() << "needs an X server (DISPLAY), xdotool and ImageMagick's import";

    const std::string root = FreshStoreFolder("QtWizard");
    const std::string source = root + "/NetPositive";
    const std::string destination = root + "/Favorites";
    make_dir(source + "/Work");
    make_dir(source + "/Reading");
    make_dir(destination);
    write_netpositive_bookmark(source + "/home", "http://home.example/", "Home page");
    write_netpositive_bookmark(source + "/Work/wiki", "http://wiki.example/", "Wiki");
    write_netpositive_bookmark(source + "/Work/mail", "http://mail.example/", "Mail");
    write_netpositive_bookmark(source + "/Reading/paper", "http://paper.example/", "Paper");
    // The destination holds the home page already, and another bookmark named "Wiki".
    make_dir(destination + "/Work");
    write_favorite(destination + "/Home page.url", "http://home.example/");
    write_favorite(destination + "/Work/Wiki.url", "http://other.example/");
    const std::string shots = PictureFolder(root);

    use_qt_window_system();
    ObservedApp* app = new ObservedApp();
    User user(app, shots);
    std::vector<std::string> accessibleNames;
    bool stuck = false;

    std::thread driver([&] {
        auto drive = [&] {
            ASSERT_TRUE(WaitUntil(
                [&] { return ReadWindow<bool>([](Win_Bookmarks* w) { return !w->IsHidden(); }); }));
            snooze(800000);
            Win_Bookmarks* window = Win_Main;
            WizardViews& views = wizard_views(window);

            // Page 1: the browsers.
            ClickRadio(views.importFrom, BROWSER_NETPOSITIVE);
            ClickRadio(views.exportTo, BROWSER_EXPLORER);
            EXPECT_EQ(ReadWindow<int32>([](Win_Bookmarks* w) {
                return wizard_views(w).importFrom->SelectedIndex();
            }),
                BROWSER_NETPOSITIVE);
            EXPECT_EQ(ReadWindow<int32>([](Win_Bookmarks* w) {
                return wizard_views(w).exportTo->SelectedIndex();
            }),
                BROWSER_EXPLORER);
            // Tab reaches every enabled control of the page (the back button is disabled).
            const std::vector<BView*> firstPage { views.importFrom, views.exportTo,
                views.quitButton, views.forwardButton };
            EXPECT_EQ(user.TabThrough(firstPage, 6), firstPage);
            user.Screenshot("wizard-1-browsers.png");
            Click(views.forwardButton);
            ASSERT_TRUE(WaitUntil([&] { return Page() == 1; }));

            // Page 2: the locations, typed into the file dialogs.
            TypeIntoDialog(views.sourceButton, source);
            ASSERT_TRUE(WaitUntil([&] { return app->SourcePath() == source; }))
                << app->SourcePath();
            TypeIntoDialog(views.destinationButton, destination);
            ASSERT_TRUE(WaitUntil([&] { return app->Chosen(false); }));
            ASSERT_TRUE(WaitUntil([&] {
                return ReadWindow<bool>(
                    [](Win_Bookmarks* w) { return wizard_views(w).forwardButton->IsEnabled(); });
            }));
            EXPECT_EQ(ReadWindow<std::string>([](Win_Bookmarks* w) {
                return std::string(wizard_views(w).sourceControl->Text());
            }),
                source);
            const std::vector<BView*> secondPage { views.sourceControl, views.sourceButton,
                views.destinationControl, views.destinationButton, views.quitButton,
                views.backButton, views.forwardButton };
            EXPECT_EQ(user.TabThrough(secondPage, 9), secondPage);
            user.Screenshot("wizard-2-locations.png");
            Click(views.forwardButton);

            // Page 3: the list. Open "Work", uncheck "Mail" and the folder "Reading".
            ASSERT_TRUE(WaitUntil([&] {
                return Page() == 2 && ReadWindow<std::string>([](Win_Bookmarks* w) {
                    return std::string(wizard_views(w).listBorder->Label());
                }) == "Ready.";
            }));
            BView* listArea = ReadWindow<BView*>(
                [](Win_Bookmarks* w) -> BView* { return wizard_views(w).listContainer; });
            auto shownTitles = [&] {
                return ReadWindow<std::vector<std::string>>([](Win_Bookmarks* w) {
                    std::vector<std::string> titles;
                    for (int32 i = 0; i < wizard_views(w).bookmarkList->CountItems(); i++)
                        titles.push_back(
                            static_cast<BookmarkItem*>(wizard_views(w).bookmarkList->ItemAt(i))
                                ->Title());
                    return titles;
                });
            };
            // The title cells as drawn and read: each title with its marks.
            auto shownCells = [&] {
                return ReadWindow<std::vector<std::string>>([](Win_Bookmarks* w) {
                    std::vector<std::string> cells;
                    for (int32 i = 0; i < wizard_views(w).bookmarkList->CountItems(); i++)
                        cells.push_back(
                            static_cast<BookmarkItem*>(wizard_views(w).bookmarkList->ItemAt(i))
                                ->GetColumnContentText(kTitleColumn));
                    return cells;
                });
            };
            // The destination is read for what the export will do: the home
            // page and the folder are there, and nothing is written yet.
            const std::vector<std::string> destinationBefore = DescribeTree(destination);
            EXPECT_TRUE(WaitUntil([&] {
                return shownCells()
                    == std::vector<std::string> { "Home page \u2014 already there", "Reading",
                           "Work \u2014 already there" };
            })) << testing::PrintToString(shownCells());
            EXPECT_EQ(DescribeTree(destination), destinationBefore);
            auto tickOf = [&](const std::string& title, const uint8* colour) -> Point {
                std::vector<std::string> titles = shownTitles();
                std::vector<Point> marks
                    = user.FindColour(ScreenRect(listArea), colour[0], colour[1], colour[2]);
                // The marks of the shown rows, from the top; the last rows may be out of view.
                const auto at = std::find(titles.begin(), titles.end(), title);
                const size_t index = static_cast<size_t>(at - titles.begin());
                if (at == titles.end() || marks.size() > titles.size() || index >= marks.size())
                    return { -1, -1 };
                return marks[index];
            };
            Point work = tickOf("Work", kTickGreen);
            ASSERT_GE(work.x, 0) << "the ticks of the three top rows are not where they are drawn";
            ClickAt(work.x - 20, work.y);  // the expander, one column to the left
            ASSERT_TRUE(WaitUntil([&] { return shownTitles().size() == 5; }));
            // In the order a file manager shows the names: "home" before "Reading".
            EXPECT_EQ(shownTitles(),
                (std::vector<std::string> { "Home page", "Reading", "Work", "Mail", "Wiki" }));
            // "Wiki" is taken there by another URL: it will take the next name.
            EXPECT_EQ(shownCells().back(), "Wiki \u2014 as Wiki (2).url");
            snooze(300000);
            Point mail = tickOf("Mail", kTickGreen);
            ASSERT_GE(mail.x, 0);
            ClickAt(mail.x, mail.y);
            Point reading = tickOf("Reading", kTickGreen);
            ASSERT_GE(reading.x, 0);
            ClickAt(reading.x, reading.y);
            EXPECT_EQ(
                user.FindColour(ScreenRect(listArea), kCrossRed[0], kCrossRed[1], kCrossRed[2])
                    .size(),
                2u);
            const std::vector<BView*> thirdPage { views.untickRepeatsButton,
                views.tickRepeatsButton, views.quitButton, views.backButton, views.forwardButton };
            EXPECT_EQ(user.TabThrough(thirdPage, 8), thirdPage);
            // Once clicked, the list is worked by keys: arrows move the selection,
            // Space works the selected row's check box.
            auto selection = [&] {
                return ReadWindow<int32>([](Win_Bookmarks* w) {
                    return wizard_views(w).bookmarkList->FullListCurrentSelection(0);
                });
            };
            // A click on a title (the last row's, in name order "Wiki" below
            // the crossed "Mail") gives the list the keys.
            ASSERT_EQ(shownTitles().back(), "Wiki");
            const std::vector<Point> ticks = user.FindColour(
                ScreenRect(listArea), kTickGreen[0], kTickGreen[1], kTickGreen[2]);
            ASSERT_EQ(ticks.size(), 3u) << "Home page, Work and Wiki are ticked";
            const Point ticked = ticks.back();
            ClickAt(ticked.x + 120, ticked.y);
            const int32 selectedRow = selection();
            ASSERT_GT(selectedRow, 0);
            auto crosses = [&] {
                return user
                    .FindColour(ScreenRect(listArea), kCrossRed[0], kCrossRed[1], kCrossRed[2])
                    .size();
            };
            ASSERT_TRUE(Shell("xdotool key Home"));  // to Home page
            snooze(300000);
            EXPECT_EQ(selection(), 0);
            ASSERT_TRUE(Shell("xdotool key Down"));  // to Reading, unchecked
            snooze(300000);
            EXPECT_EQ(selection(), 1);
            EXPECT_EQ(crosses(), 2u);
            ASSERT_TRUE(Shell("xdotool key space"));
            snooze(300000);
            EXPECT_EQ(crosses(), 1u) << "Space checks the selected folder";
            ASSERT_TRUE(Shell("xdotool key space"));
            snooze(300000);
            EXPECT_EQ(crosses(), 2u) << "and unchecks it again";
            user.Screenshot("wizard-3-selection.png");

            // With nothing ticked, forward is shut and the status line says why.
            auto listStatus = [&] {
                return ReadWindow<std::string>([](Win_Bookmarks* w) {
                    return std::string(wizard_views(w).listBorder->Label()) + " / "
                        + (wizard_views(w).forwardButton->IsEnabled() ? "forward" : "shut");
                });
            };
            ASSERT_TRUE(Shell("xdotool key Down"));  // to Work, past Reading's closed Paper
            snooze(300000);
            ASSERT_EQ(selection(), 3);
            ASSERT_TRUE(Shell("xdotool key space"));  // unticks Work and Wiki
            ASSERT_TRUE(Shell("xdotool key Up Up"));  // to Home page
            snooze(300000);
            ASSERT_EQ(selection(), 0);
            EXPECT_EQ(listStatus(), "Ready. / forward");
            ASSERT_TRUE(Shell("xdotool key space"));
            EXPECT_TRUE(WaitUntil([&] { return listStatus() == "Nothing is ticked. / shut"; }))
                << listStatus();
            ASSERT_TRUE(Shell("xdotool key space"));                // Home page again
            ASSERT_TRUE(Shell("xdotool key Down Down Down Down"));  // to Wiki
            snooze(300000);
            ASSERT_EQ(selection(), 5);
            ASSERT_TRUE(Shell("xdotool key space"));  // Wiki, and its folder with it
            EXPECT_TRUE(WaitUntil([&] { return listStatus() == "Ready. / forward"; }))
                << listStatus();
            EXPECT_EQ(crosses(), 2u) << "Reading and Mail stay unticked";

            // Every control has a name that assistive technology reads.
            window->RunOnWindowThreadAndWait([&] {
                // A radio group is announced by its frame, its buttons by their labels.
                for (BView* view : std::vector<BView*> { views.importFrom->Parent()->Parent(),
                         views.exportTo->Parent()->Parent(), views.sourceControl,
                         views.destinationControl, views.sourceButton, views.destinationButton,
                         views.quitButton, views.backButton, views.forwardButton,
                         views.bookmarkList })
                    accessibleNames.push_back(qt_rendered_view(view).accessibleName);
            });

            // Page 4: the export runs and the final page says where it went.
            Click(views.forwardButton);
            ASSERT_TRUE(WaitUntil([&] { return Page() == 3 && app->Step() == 4; }));
            EXPECT_EQ(ReadWindow<std::string>([](Win_Bookmarks* w) {
                return std::string(wizard_views(w).resultCounts->Text());
            }),
                "Written: 1 bookmark, 0 folders.\n"
                "Of them under another name: 1 bookmark, 0 folders.\n"
                "There already: 1 bookmark, 1 folder.\n"
                "Read: 4 bookmarks, 2 folders.");
            EXPECT_EQ(ReadWindow<std::string>([](Win_Bookmarks* w) {
                return std::string(wizard_views(w).resultCaption->Text());
            }),
                "You can find your Bookmarks in:");
            user.Screenshot("wizard-4-finished.png");
            Click(views.quitButton);
        };
        drive();
        // Whatever failed, the application must end for the test to end.
        if (!WaitUntil([&] { return app->IsQuitting(); }, 3000)) {
            stuck = true;
            app->PostMessage(B_QUIT_REQUESTED);
        }
    });
    app->Run();
    driver.join();
    delete app;

    EXPECT_FALSE(stuck) << "the quit button did not end the application";
    for (size_t i = 0; i < accessibleNames.size(); i++)
        EXPECT_FALSE(accessibleNames[i].empty()) << "control " << i << " has no accessible name";
    EXPECT_EQ(accessibleNames.size(), 10u);
    const std::vector<std::string> expected = {
        "D Work",
        "F Home page.url | URL=http://home.example/",
        "F Work/Wiki (2).url | URL=http://wiki.example/",
        "F Work/Wiki.url | URL=http://other.example/",
    };
    EXPECT_EQ(DescribeTree(destination), expected);
}

// The location page says what is still to choose, with the hint as the empty
// field's greyed placeholder; a folder without a bookmark is refused when it
// is chosen; each browser button tells what its store is; and the list page's
// Tick all and Untick all, Untick repeats and Tick repeats work by mouse and by
// their Alt keys, the repeat read as one in its title cell.
TEST(QtWizard, HintsArePlaceholdersAWrongSourceIsRefusedAndTheListIsTickedAllAtOnce)
{
    if (!HaveXTools())
        GTEST_SKIP() << "needs an X server (DISPLAY), xdotool and ImageMagick's import";

    const std::string root = FreshStoreFolder("QtLocations");
    const std::string empty = root + "/Empty";
    const std::string source = root + "/Favorites";
    const std::string destination = root + "/Converted";
    make_dir(empty + "/Links");
    make_dir(source + "/News");
    make_dir(destination);
    write_favorite(source + "/Debian.url", "https://www.debian.org/");
    write_favorite(source + "/News/Weather.url", "https://weather.example/");
    write_favorite(source + "/Wiki.url", "https://wiki.example/");
    // The wiki's URL once more, under another title; "Wiki again.url" is
    // listed first, so "Wiki" is the repeat.
    write_favorite(source + "/Wiki again.url", "https://wiki.example/");
    const std::string shots = PictureFolder(root);

    use_qt_window_system();
    ObservedApp* app = new ObservedApp();
    User user(app, shots);
    std::vector<std::pair<std::string, std::string>> buttonHelp;
    std::thread driver([&] {
        auto drive = [&] {
            ASSERT_TRUE(WaitUntil(
                [&] { return ReadWindow<bool>([](Win_Bookmarks* w) { return !w->IsHidden(); }); }));
            snooze(800000);
            Win_Bookmarks* window = Win_Main;
            WizardViews& views = wizard_views(window);
            window->RunOnWindowThreadAndWait([&] {
                for (const AccessibleObject& object : qt_accessible_objects(window))
                    if (object.role == "RadioButton")
                        buttonHelp.emplace_back(object.name, object.description);
            });

            // Explorer to NetPositive, as the wizard opens.
            Click(views.forwardButton);
            ASSERT_TRUE(WaitUntil([&] { return Page() == 1; }));
            auto rendered = [&](BView* view) {
                RenderedView shown;
                window->RunOnWindowThreadAndWait([&] { shown = qt_rendered_view(view); });
                return shown;
            };
            auto status = [&] { return rendered(views.locationStatus).text; };
            ASSERT_TRUE(WaitUntil([&] { return !status().empty(); }));
            const RenderedView hint = rendered(views.sourceControl);
            EXPECT_EQ(hint.text, "");
            EXPECT_EQ(hint.placeholder, "<C:/WINDOWS>/Favorites");
            EXPECT_EQ(status(), "Choose the source folder and the destination folder.");
            user.Screenshot("wizard-2-hints.png");

            // A folder with no Favorites in it is refused at once, with the reason.
            TypeIntoDialog(views.sourceButton, empty);
            ASSERT_TRUE(WaitUntil([&] { return status().rfind("Not taken: Empty:", 0) == 0; }))
                << status();
            EXPECT_EQ(status(),
                "Not taken: Empty: it holds no Favorites (.url files). Choose the source folder "
                "and the destination folder.");
            EXPECT_FALSE(app->Chosen(true));
            EXPECT_EQ(rendered(views.sourceControl).text, "");
            TypeIntoDialog(views.destinationButton, destination);
            ASSERT_TRUE(WaitUntil([&] { return app->Chosen(false); }));
            EXPECT_FALSE(ReadWindow<bool>(
                [](Win_Bookmarks* w) { return wizard_views(w).forwardButton->IsEnabled(); }));
            snooze(300000);
            user.Screenshot("wizard-2-refused.png");

            TypeIntoDialog(views.sourceButton, source);
            ASSERT_TRUE(WaitUntil([&] { return app->SourcePath() == source; }));
            ASSERT_TRUE(WaitUntil([&] {
                return ReadWindow<bool>(
                    [](Win_Bookmarks* w) { return wizard_views(w).forwardButton->IsEnabled(); });
            }));
            EXPECT_EQ(status(), "Both chosen: forward reads the source.");
            EXPECT_EQ(rendered(views.sourceControl).text, source);
            Click(views.forwardButton);

            // The list: four top rows, every one ticked.
            ASSERT_TRUE(WaitUntil([&] {
                return Page() == 2 && ReadWindow<std::string>([](Win_Bookmarks* w) {
                    return std::string(wizard_views(w).listBorder->Label());
                }) == "Ready.";
            }));
            snooze(300000);
            BView* listArea = ReadWindow<BView*>(
                [](Win_Bookmarks* w) -> BView* { return wizard_views(w).listContainer; });
            auto marks = [&](const uint8* colour) {
                return user.FindColour(ScreenRect(listArea), colour[0], colour[1], colour[2])
                    .size();
            };
            auto selectedRecords = [&] {
                return ReadWindow<int>([](Win_Bookmarks*) {
                    int selected = 0;
                    for (int32 i = 0; i < BookHandler->bookmarks.CountItems(); i++)
                        selected += static_cast<Bookmark*>(BookHandler->bookmarks.ItemAt(i))
                                        ->IsSelected();
                    return selected;
                });
            };
            ASSERT_EQ(BookHandler->bookmarks.CountItems(), 5);
            ASSERT_EQ(marks(kTickGreen), 4u);
            struct Press {
                const char* what;
                BView* button;     // clicked, or
                const char* keys;  // typed
                bool ticked;
            };
            const Press presses[] = {
                { "a click on Untick all", views.untickAllButton, nullptr, false },
                { "Alt+T", nullptr, "alt+t", true },
                { "Alt+U", nullptr, "alt+u", false },
                { "a click on Tick all", views.tickAllButton, nullptr, true },
            };
            for (const Press& press : presses) {
                SCOPED_TRACE(press.what);
                if (press.button != nullptr) {
                    Click(press.button);
                } else {
                    user.FocusWindow();
                    ASSERT_TRUE(Shell(std::string("xdotool key ") + press.keys));
                }
                // The hidden row inside News follows too.
                EXPECT_TRUE(WaitUntil([&] { return selectedRecords() == (press.ticked ? 5 : 0); }))
                    << selectedRecords();
                snooze(300000);
                EXPECT_EQ(marks(press.ticked ? kTickGreen : kCrossRed), 4u);
                EXPECT_EQ(marks(press.ticked ? kCrossRed : kTickGreen), 0u);
                if (!press.ticked && press.button != nullptr)
                    user.Screenshot("wizard-3-unticked.png");
            }

            // The repeat reads as one where assistive technology reads the list's
            // cells, and its two commands work it alone.
            std::vector<std::string> titleCells;
            window->RunOnWindowThreadAndWait([&] {
                for (const AccessibleObject& object : qt_accessible_objects(window)) {
                    for (const std::vector<std::string>& row : object.cells) {
                        if (row.size() > static_cast<size_t>(kTitleColumn))
                            titleCells.push_back(row[kTitleColumn]);
                    }
                }
            });
            EXPECT_EQ(titleCells,
                (std::vector<std::string> {
                    "Debian", "News", "Wiki again", "Wiki \u2014 repeat" }));
            const Press repeats[] = {
                { "a click on Untick repeats", views.untickRepeatsButton, nullptr, false },
                { "Alt+E", nullptr, "alt+e", true },
                { "Alt+R", nullptr, "alt+r", false },
                { "a click on Tick repeats", views.tickRepeatsButton, nullptr, true },
            };
            for (const Press& press : repeats) {
                SCOPED_TRACE(press.what);
                if (press.button != nullptr) {
                    Click(press.button);
                } else {
                    user.FocusWindow();
                    ASSERT_TRUE(Shell(std::string("xdotool key ") + press.keys));
                }
                EXPECT_TRUE(WaitUntil([&] { return selectedRecords() == (press.ticked ? 5 : 4); }))
                    << selectedRecords();
                snooze(300000);
                EXPECT_EQ(marks(kCrossRed), press.ticked ? 0u : 1u);
            }
            Click(views.quitButton);
        };
        drive();
        if (!WaitUntil([&] { return app->IsQuitting(); }, 3000))
            app->PostMessage(B_QUIT_REQUESTED);
    });
    app->Run();
    driver.join();
    delete app;

    // Two groups of a button per offered store, each with its store's words.
    ASSERT_EQ(buttonHelp.size(), 2 * offered_stores().size());
    for (size_t i = 0; i < buttonHelp.size(); i++) {
        const Store* store = offered_stores()[i % offered_stores().size()];
        EXPECT_EQ(buttonHelp[i].first, store->label);
        EXPECT_EQ(buttonHelp[i].second, store->description);
    }
}

// The sample Favorites tree of scripts/make-samples.sh on the list page, every
// folder open, for the documentation (wizard-5-sample-tree.png). The locations
// are answered as their file panels would answer; the rows are those of the
// tree in pre-order, each folder's entries in the order of their names.
TEST(QtWizard, TheSampleFavoritesTreeShowsOnTheListPageWithEveryFolderOpen)
{
    if (!HaveXTools())
        GTEST_SKIP() << "needs an X server (DISPLAY) and ImageMagick's import";
    const std::string root = FreshStoreFolder("QtSample");
    const std::string source = root + "/Favorites";
    const std::string destination = root + "/Converted";
    make_dir(source + "/News");
    make_dir(source + "/Work/Projects");
    make_dir(destination);
    write_favorite(source + "/Debian.url", "https://www.debian.org/");
    write_favorite(source + "/News/Weather.url", "https://weather.example/");
    write_favorite(source + "/News/Daily Paper.url", "https://paper.example/today");
    write_favorite(source + "/Work/Wiki.url", "https://wiki.example/");
    write_favorite(source + "/Work/Mail.url", "https://mail.example/");
    write_favorite(source + "/Work/Projects/Gleanfold.url", "https://gleanfold.example/");
    const std::string shots = PictureFolder(root);

    use_qt_window_system();
    ObservedApp* app = new ObservedApp();
    User user(app, shots);
    std::vector<std::pair<std::string, uint32>> rows;
    std::thread driver([&] {
        auto drive = [&] {
            ASSERT_TRUE(WaitUntil(
                [&] { return ReadWindow<bool>([](Win_Bookmarks* w) { return !w->IsHidden(); }); }));
            auto choose = [&](uint32 what, const std::string& path) {
                BMessage answer(what);
                entry_ref ref(path.c_str());
                answer.AddRef("refs", &ref);
                app->PostMessage(&answer);
            };
            app->PostMessage(MSG_FWD);  // Explorer to NetPositive, as the wizard opens
            choose(MSG_SRC_REFS, source);
            choose(MSG_DST_REFS, destination);
            app->PostMessage(MSG_FWD);
            ASSERT_TRUE(WaitUntil([&] {
                return Page() == 2 && ReadWindow<std::string>([](Win_Bookmarks* w) {
                    return std::string(wizard_views(w).listBorder->Label());
                }) == "Ready.";
            }));
            Win_Main->RunOnWindowThreadAndWait([&] {
                BookmarkCLV* list = wizard_views(Win_Main).bookmarkList;
                for (int32 i = 0; i < list->FullListCountItems(); i++) {
                    auto* row = static_cast<BookmarkItem*>(list->FullListItemAt(i));
                    if (row->IsSuperItem())
                        list->Expand(row);
                    rows.emplace_back(row->GetColumnContentText(kTitleColumn), row->OutlineLevel());
                }
            });
            user.Screenshot("wizard-5-sample-tree.png");
        };
        drive();
        app->PostMessage(B_QUIT_REQUESTED);
    });
    app->Run();
    driver.join();
    delete app;

    for (const auto& [title, level] : rows)
        std::printf("%*s%s\n", static_cast<int>(level) * 2, "", title.c_str());
    // Every entry once, at its depth; each folder's content right after it.
    std::vector<std::pair<std::string, uint32>> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    const std::vector<std::pair<std::string, uint32>> expected
        = { { "Daily Paper", 1 }, { "Debian", 0 }, { "Gleanfold", 2 }, { "Mail", 1 }, { "News", 0 },
              { "Projects", 1 }, { "Weather", 1 }, { "Wiki", 1 }, { "Work", 0 } };
    EXPECT_EQ(sorted, expected);
    for (size_t i = 0; i + 1 < rows.size(); i++)
        EXPECT_LE(rows[i + 1].second, rows[i].second + 1) << rows[i + 1].first;
}

// Run once at the desktop's usual font and once at a large one (points in
// $GLEANFOLD_TEST_FONT_POINTS): the window opens in the proportions of its
// frame, no smaller than its content needs, and large enough that the list
// page shows twelve whole rows.
TEST(QtWizard, OpensLargeEnoughForTwelveRowsAndNoSmallerThanItsContentNeeds)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X server (DISPLAY)";
    use_qt_window_system();
    const char* points = std::getenv("GLEANFOLD_TEST_FONT_POINTS");
    const bool largeFont = points != nullptr && std::atof(points) > 0;
    if (largeFont)
        qt_use_desktop_font_size(static_cast<float>(std::atof(points)));
    ObservedApp* app = new ObservedApp();
    BRect frame;
    float minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    BPoint accepted;
    int wholeRows = -1;
    std::vector<BookmarkItem*> rows;
    for (int i = 0; i < 40; i++)
        rows.push_back(new BookmarkItem("http://example.org/", "A bookmark", false, true, 0));
    std::thread driver([&] {
        WaitUntil([] {
            bool shown = false;
            if (Win_Bookmarks::LockMain()) {
                shown = !Win_Main->IsHidden();
                Win_Bookmarks::UnlockMain();
            }
            return shown;
        });
        // Let the desktop's font reach the layout.
        snooze(1000000);
        Win_Bookmarks* window = Win_Main;
        WizardViews& views = wizard_views(window);
        window->RunOnWindowThreadAndWait([&] {
            frame = window->Frame();
            window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
            accepted = qt_window_minimum(window);
            window->FillList(rows);
            window->ShowPage(2);
        });
        snooze(500000);
        window->RunOnWindowThreadAndWait([&] {
            wholeRows = qt_whole_rows_in_view(views.bookmarkList);
            window->EmptyList();
        });
        app->PostMessage(MSG_STP);
    });
    app->Run();
    driver.join();
    delete app;
    for (BookmarkItem* row : rows)
        delete row;

    // Limits count like frames, pixels less one.
    EXPECT_GE(frame.Width(), minWidth);
    EXPECT_GE(frame.Height(), minHeight);
    EXPECT_EQ(accepted.x, minWidth + 1);
    EXPECT_EQ(accepted.y, minHeight + 1);
    std::printf(
        "opened at %.0f x %.0f (minimum %.0f x %.0f), the list page showing %d whole rows\n",
        frame.Width() + 1, frame.Height() + 1, minWidth + 1, minHeight + 1, wholeRows);
    EXPECT_GE(wholeRows, 12);
    // Not much more than it takes, and 360 : 320 unless the content needs more width.
    EXPECT_LE(wholeRows, 15);
    EXPECT_GT(frame.Height(), 320);
    EXPECT_NEAR(
        frame.Width(), std::max(minWidth, std::round((frame.Height() + 1) * 360 / 320) - 1), 1);
    if (largeFont) {
        // Taller rows and controls: more room at the least and at the opening.
        EXPECT_GT(minHeight, 340);
        EXPECT_GT(frame.Height(), 640);
    }
}

}  // namespace
