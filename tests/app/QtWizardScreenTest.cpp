// The real program's window on a 1920 x 1080 X server with a window manager
// (openbox) that frames and places it. At the opening size the list shows
// titles of 40 characters whole, ends longer ones in "…" and shows a row's
// whole title and URL as a tooltip (wizard-list-tooltip.png). At twice the
// scale (QT_SCALE_FACTOR=2) the window opens inside the screen, frame and
// buttons included, and the list page shows what fits; run once at the
// desktop's usual font and once at a large one (points in
// $GLEANFOLD_TEST_FONT_POINTS), the screen saved as wizard-scale-2.png.
// Pictures go into $GLEANFOLD_SCREENSHOTS when set.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <BookmarkCLV.h>
#include <BookmarkColumns.h>
#include <BookmarkItem.h>
#include <ColumnListQtDriver.h>
#include <LayeredGroup.h>
#include <LayoutQtDriver.h>
#include <MediaButtons.h>
#include <OS.h>
#include <UseQtWindowSystem.h>
#include <Win_Bookmarks.h>
#include <WizardViews.h>

#include "TestScratch.h"
#include "XUser.h"

using namespace gftest;

namespace {

// The numbers after the '=' (or ':') of the first line of xprop's or
// xwininfo's answer that has `key`.
std::vector<long> NumbersAfter(const std::string& text, const std::string& key)
{
    std::vector<long> numbers;
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return numbers;
    std::string line = text.substr(at + key.size(), text.find('\n', at) - at - key.size());
    for (char& c : line)
        if (c == ',' || c == '=' || c == ':' || c == 'x' || c == '+')
            c = ' ';
    std::istringstream in(line);
    for (long value; in >> value;)
        numbers.push_back(value);
    return numbers;
}

// Where the window manager shows a window: its inside (xwininfo) and its
// frame's widths (_NET_FRAME_EXTENTS), in the screen's pixels.
struct Placement {
    bool valid = false;
    long left = 0, top = 0, width = 0, height = 0;
    long frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;

    static Placement Of(const std::string& windowInfo, const std::string& extents)
    {
        Placement placement;
        const std::vector<long> left = NumbersAfter(windowInfo, "Absolute upper-left X:");
        const std::vector<long> top = NumbersAfter(windowInfo, "Absolute upper-left Y:");
        const std::vector<long> width = NumbersAfter(windowInfo, "Width:");
        const std::vector<long> height = NumbersAfter(windowInfo, "Height:");
        const std::vector<long> frame = NumbersAfter(extents, "_NET_FRAME_EXTENTS(CARDINAL)");
        if (left.empty() || top.empty() || width.empty() || height.empty() || frame.size() != 4)
            return placement;
        placement = { true, left[0], top[0], width[0], height[0], frame[0], frame[1], frame[2],
            frame[3] };
        return placement;
    }
    bool Inside(long screenWidth, long screenHeight) const
    {
        return left - frameLeft >= 0 && top - frameTop >= 0
            && left + width + frameRight <= screenWidth
            && top + height + frameBottom <= screenHeight;
    }
};

// openbox on the test's X server for as long as this lives.
class WindowManager {
public:
    WindowManager()
    {
        const std::string pid = Capture("openbox --sm-disable >/dev/null 2>&1 & echo $!");
        fPid = std::atoi(pid.c_str());
        // Running once it has put its check window on the root.
        fRunning = WaitUntil([] {
            return Capture("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id")
                != std::string::npos;
        });
    }
    ~WindowManager()
    {
        if (fPid > 0)
            Shell("kill " + std::to_string(fPid));
    }
    bool Running() const { return fRunning; }

private:
    int fPid = 0;
    bool fRunning = false;
};

TEST(QtWizardList, AtTheOpeningSizeTitlesOfFortyCharactersShowWholeLongerOnesEndInAnEllipsis)
{
    if (!HaveXTools() || !Shell("command -v openbox xprop >/dev/null"))
        GTEST_SKIP() << "needs an X server (DISPLAY), xdotool, openbox and x11-utils";
    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    use_qt_window_system();
    const std::string shots = PictureFolder(test_scratch_root() + "/QtWizardList");

    // Real titles: 40 characters, and longer ones as browsers export them.
    const std::string forty = "Debian -- The Universal Operating System";
    ASSERT_EQ(forty.size(), 40u);
    const std::vector<std::pair<std::string, std::string>> bookmarks = {
        { forty, "https://www.debian.org/" },
        { "Wikipedia, the free encyclopedia: Main Page of the English edition",
            "https://en.wikipedia.org/wiki/Main_Page" },
        { "Git - Documentation", "https://git-scm.com/doc" },
        { "Bookmarks: import and export them between browsers, with every folder "
          "kept",
            "https://support.example.org/kb/import-export-bookmarks-between-browsers" },
    };
    ObservedApp* app = new ObservedApp();
    std::vector<BookmarkItem*> rows;
    for (const auto& [title, url] : bookmarks)
        rows.push_back(new BookmarkItem(url.c_str(), title.c_str(), false, true, 0));
    std::vector<std::string> drawnTitles, drawnUrls;
    std::string tooltip;
    std::thread driver([&] {
        auto drive = [&] {
            ASSERT_FALSE(VisibleWindow("^Gleanfold$").empty());
            snooze(1000000);
            Win_Bookmarks* window = Win_Main;
            window->RunOnWindowThreadAndWait([&] {
                for (BookmarkItem* row : rows)
                    wizard_views(window).bookmarkList->AddItem(row);
                wizard_views(window).pages->ActivateLayer(2);
            });
            snooze(700000);
            BPoint longRow;
            window->RunOnWindowThreadAndWait([&] {
                BookmarkCLV* list = wizard_views(window).bookmarkList;
                for (int32 i = 0; i < list->FullListCountItems(); i++) {
                    drawnTitles.push_back(qt_drawn_cell_text(list, i, kTitleColumn));
                    drawnUrls.push_back(qt_drawn_cell_text(list, i, kUrlColumn));
                }
                // On its check box: the tooltip, below and right of the pointer, in the picture.
                const BRect cell = list->ItemColumnFrame(kCheckColumn, rows[3]);
                const BPoint origin = qt_viewport_origin_on_screen(list);
                longRow = BPoint(origin.x + (cell.left + cell.right) / 2,
                    origin.y + (cell.top + cell.bottom) / 2);
            });
            // The pointer rests on the long row, as a user's waiting to read it.
            ASSERT_TRUE(Shell("xdotool mousemove " + std::to_string(static_cast<int>(longRow.x))
                + " " + std::to_string(static_cast<int>(longRow.y))));
            WaitUntil(
                [&] {
                    window->RunOnWindowThreadAndWait([&] { tooltip = qt_shown_tooltip(); });
                    return !tooltip.empty();
                },
                5000);
            SaveWindowPicture(shots + "/wizard-list-tooltip.png");
            window->RunOnWindowThreadAndWait(
                [&] { wizard_views(window).bookmarkList->MakeEmpty(); });
        };
        drive();
        app->PostMessage(MSG_STP);
    });
    app->Run();
    driver.join();
    delete app;
    for (BookmarkItem* row : rows)
        delete row;

    ASSERT_EQ(drawnTitles.size(), bookmarks.size());
    const std::string ellipsis = "…";
    EXPECT_EQ(drawnTitles[0], forty);
    EXPECT_EQ(drawnTitles[2], "Git - Documentation");
    EXPECT_EQ(drawnUrls[0], "https://www.debian.org/");
    // Cut after whole characters, ending in the ellipsis.
    for (const auto& [drawn, whole] : { std::pair { drawnTitles[3], bookmarks[3].first },
             std::pair { drawnUrls[3], bookmarks[3].second } }) {
        ASSERT_GT(drawn.size(), ellipsis.size() + 20) << drawn;
        EXPECT_EQ(drawn.substr(drawn.size() - ellipsis.size()), ellipsis) << drawn;
        EXPECT_EQ(whole.compare(
                      0, drawn.size() - ellipsis.size(), drawn, 0, drawn.size() - ellipsis.size()),
            0)
            << drawn;
    }
    EXPECT_EQ(tooltip, bookmarks[3].first + "\n" + bookmarks[3].second);
}

TEST(QtWizardScale, AtTwiceTheScaleTheWindowOpensInsideTheScreenAndTheListShowsWhatFits)
{
    if (!HaveXTools() || !Shell("command -v openbox xprop xwininfo >/dev/null"))
        GTEST_SKIP() << "needs an X server (DISPLAY), xdotool, openbox and x11-utils";
    const char* scaleText = std::getenv("QT_SCALE_FACTOR");
    ASSERT_NE(scaleText, nullptr) << "run with QT_SCALE_FACTOR=2";
    const double scale = std::atof(scaleText);
    const std::vector<long> root = NumbersAfter(Capture("xwininfo -root"), "-geometry ");
    ASSERT_GE(root.size(), 2u);
    const long screenWidth = root[0], screenHeight = root[1];

    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    use_qt_window_system();
    const char* points = std::getenv("GLEANFOLD_TEST_FONT_POINTS");
    const bool largeFont = points != nullptr && std::atof(points) > 0;
    if (largeFont)
        qt_use_desktop_font_size(static_cast<float>(std::atof(points)));
    const std::string shots = PictureFolder(test_scratch_root() + "/QtWizardScale");

    ObservedApp* app = new ObservedApp();
    std::vector<BookmarkItem*> rows;
    for (int i = 0; i < 40; i++)
        rows.push_back(new BookmarkItem("http://example.org/", "A bookmark", false, true, 0));
    std::string windowInfo, extents;
    BRect frame, forward, bounds;
    int wholeRows = -1;
    std::thread driver([&] {
        auto drive = [&] {
            const std::string id = VisibleWindow("^Gleanfold$");
            ASSERT_FALSE(id.empty());
            // Framed and placed, then fitted again with its frame: the test
            // goes on once the window stands inside the screen, or after ten
            // seconds, and looks at what it sees then.
            WaitUntil([&] {
                windowInfo = Capture("xwininfo -id " + id);
                extents = Capture("xprop -id " + id + " _NET_FRAME_EXTENTS");
                const Placement shown = Placement::Of(windowInfo, extents);
                return shown.valid && shown.Inside(screenWidth, screenHeight);
            });
            Win_Bookmarks* window = Win_Main;
            window->RunOnWindowThreadAndWait([&] {
                for (BookmarkItem* row : rows)
                    wizard_views(window).bookmarkList->AddItem(row);
                wizard_views(window).pages->ActivateLayer(2);
            });
            snooze(700000);
            window->RunOnWindowThreadAndWait([&] {
                frame = window->Frame();
                bounds = window->Bounds();
                forward = wizard_views(window).forwardButton->ConvertToWindow(
                    wizard_views(window).forwardButton->Bounds());
                wholeRows = qt_whole_rows_in_view(wizard_views(window).bookmarkList);
            });
            EXPECT_TRUE(Shell("import -window root '" + shots + "/wizard-scale-2.png'"));
            window->RunOnWindowThreadAndWait(
                [&] { wizard_views(window).bookmarkList->MakeEmpty(); });
        };
        drive();
        app->PostMessage(MSG_STP);
    });
    app->Run();
    driver.join();
    delete app;
    for (BookmarkItem* row : rows)
        delete row;

    const Placement shown = Placement::Of(windowInfo, extents);
    ASSERT_TRUE(shown.valid) << windowInfo << extents;
    EXPECT_GT(shown.frameTop, 0) << "no title bar: " << extents;
    std::printf("screen %ld x %ld; window %ld x %ld at %ld, %ld, frame %ld %ld %ld %ld; "
                "the list page showing %d whole rows\n",
        screenWidth, screenHeight, shown.width, shown.height, shown.left, shown.top,
        shown.frameLeft, shown.frameRight, shown.frameTop, shown.frameBottom, wholeRows);
    // Frame and all inside the screen (pixels of the screen, twice the window's).
    EXPECT_TRUE(shown.Inside(screenWidth, screenHeight));
    // The window knows the size it was given and laid its content out in it.
    EXPECT_NEAR((frame.Width() + 1) * scale, static_cast<double>(shown.width), scale);
    EXPECT_NEAR((frame.Height() + 1) * scale, static_cast<double>(shown.height), scale);
    EXPECT_TRUE(bounds.Contains(forward)) << "the forward button lies outside the window";
    if (largeFont) {
        // Capped: fewer rows than at the opening size, but a useful list still.
        EXPECT_GE(wholeRows, 5);
    } else {
        EXPECT_GE(wholeRows, 12);
    }
}

}  // namespace
