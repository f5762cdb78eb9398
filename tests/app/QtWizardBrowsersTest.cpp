// The real program's window under an X server between the real browsers: a
// user moves bookmarks from a Firefox profile into a Chromium one and back
// through the wizard's pages (mouse clicks, paths typed into the file
// dialogs, check boxes worked by keys), and each browser, started on its
// profile afterwards, shows the tree that was ticked. The first page and the
// list are saved as screenshots (into $GLEANFOLD_SCREENSHOTS when set).
#include <algorithm>
#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <Alert.h>
#include <BookmarkCLV.h>
#include <BookmarkItem.h>
#include <CLVContainerView.h>
#include <MBorder.h>
#include <MRadioGroup.h>
#include <MediaButtons.h>
#include <OS.h>
#include <UseQtWindowSystem.h>
#include <Win_Bookmarks.h>
#include <WizardViews.h>

#include <App_Bookmarks.h>

#include "BrowserProfiles.h"
#include "ChromiumFixtures.h"
#include "FirefoxTestKit.h"
#include "QtWizardRun.h"
#include "RealChromium.h"
#include "XUser.h"

using namespace gftest;

namespace {

// Every alert the program shows, kept, then shown on the screen as it would be.
class AlertsSeen : public AlertPresenter {
public:
    AlertsSeen() : fScreen(set_alert_presenter(this)) { }
    ~AlertsSeen() override { set_alert_presenter(fScreen); }

    int32 PresentAlert(const AlertRequest& request) override
    {
        {
            std::lock_guard lock(fMutex);
            fTexts.push_back(request.title + ": " + request.text);
        }
        return fScreen->PresentAlert(request);
    }

    std::vector<std::string> Texts()
    {
        std::lock_guard lock(fMutex);
        return fTexts;
    }

private:
    AlertPresenter* fScreen;
    std::mutex fMutex;
    std::vector<std::string> fTexts;
};

bool ListReady()
{
    return Page() == 2 && ReadWindow<std::string>([](Win_Bookmarks* w) {
        return std::string(wizard_views(w).listBorder->Label());
    }) == "Ready.";
}

// The titles of the rows the list shows, top to bottom.
std::vector<std::string> ShownTitles()
{
    return ReadWindow<std::vector<std::string>>([](Win_Bookmarks* w) {
        std::vector<std::string> titles;
        for (int32 i = 0; i < wizard_views(w).bookmarkList->CountItems(); i++)
            titles.push_back(
                static_cast<BookmarkItem*>(wizard_views(w).bookmarkList->ItemAt(i))->Title());
        return titles;
    });
}

// Selects the shown row of this title by keys, from the top, and presses keys on it.
void KeysOnRow(const std::string& title, const char* keys)
{
    const std::vector<std::string> shown = ShownTitles();
    const auto at = std::find(shown.begin(), shown.end(), title);
    ASSERT_NE(at, shown.end()) << title << " is not shown";
    std::string command = "xdotool key --delay 120 Home";
    for (long down = 0; down < at - shown.begin(); down++)
        command += " Down";
    ASSERT_TRUE(Shell(command + " " + keys));
    snooze(300000);
}

// What a user does: picks the two browsers, types the two locations into the
// file dialogs, reads the list, unticks the rows named in `untick` (a folder
// is opened first when its row is named in `open`), and exports.
struct Conversion {
    int32 from, to;
    std::string source, destination;
    std::vector<std::string> open, untick;
    std::string pictures;                     // "" for none
    std::vector<std::string> listed, ticked;  // what the list held, and what was left ticked
};

void Convert(Conversion* c)
{
    AlertsSeen alerts;
    RunWizard([&](ObservedApp* app) {
        WizardViews& views = wizard_views(Win_Main);
        ClickRadio(views.importFrom, RadioIndexOf(c->from));
        ClickRadio(views.exportTo, RadioIndexOf(c->to));
        if (!c->pictures.empty())
            SaveWindowPicture(c->pictures + "-browsers.png");
        Click(views.forwardButton);
        ASSERT_TRUE(WaitUntil([] { return Page() == 1; }));
        TypeIntoDialog(views.sourceButton, c->source);
        ASSERT_TRUE(WaitUntil([&] { return app->Chosen(true); }));
        TypeIntoDialog(views.destinationButton, c->destination);
        ASSERT_TRUE(WaitUntil([&] { return app->Chosen(false); }));
        ClickUntil(views.forwardButton, [] { return Page() == 2; });
        ASSERT_TRUE(WaitUntil(ListReady, 30000));
        c->listed = RecordOutline(false);

        // A click on the first row's title gives the list the keys.
        const BRect list = ScreenRect(ReadWindow<BView*>(
            [](Win_Bookmarks* w) -> BView* { return wizard_views(w).listContainer; }));
        const BRect first = ReadWindow<BRect>(
            [](Win_Bookmarks* w) { return wizard_views(w).bookmarkList->ItemFrame(0); });
        const BRect listView = ScreenRect(views.bookmarkList);
        ClickAt(static_cast<int>(list.left + list.Width() / 2),
            static_cast<int>(listView.top + (first.top + first.bottom) / 2));
        for (const std::string& folder : c->open)
            KeysOnRow(folder, "Right");
        for (const std::string& row : c->untick)
            KeysOnRow(row, "space");
        c->ticked = RecordOutline(true);
        if (!c->pictures.empty())
            SaveWindowPicture(c->pictures + "-list.png");

        Click(views.forwardButton);
        ASSERT_TRUE(WaitUntil([&] { return Page() == 3 && app->Step() == 4; }, 30000));
    });
    EXPECT_TRUE(alerts.Texts().empty()) << alerts.Texts().front();
}

// The lines of `outline` without those of the rows titled `title` and all inside them.
std::vector<std::string> Without(std::vector<std::string> outline, const std::string& title)
{
    for (auto line = outline.begin(); line != outline.end(); ++line) {
        const size_t indent = line->find_first_not_of(' ');
        if (line->compare(indent + 2, std::string::npos, title) != 0
            && !line->substr(indent + 2).starts_with(title + " <"))
            continue;
        auto end = line + 1;
        while (end != outline.end() && end->find_first_not_of(' ') > indent)
            ++end;
        outline.erase(line, end);
        return outline;
    }
    ADD_FAILURE() << title << " is not in the outline";
    return outline;
}

// Where a browser puts the top folders of what it is given: the other
// browser's top folder is its like, and anything else goes whole into its
// fallback root, after what each root held `before`. A root shows when it
// showed before or holds something now.
struct Roots {
    std::vector<std::string> order;                           // the browser's roots, in its order
    std::vector<std::pair<std::string, std::string>> sameAs;  // a given top folder, the root it is
    std::string fallback;
};

std::vector<std::string> Placed(const std::vector<std::string>& before,
    const std::vector<std::string>& given, const Roots& roots)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> held;
    for (const std::string& root : roots.order)
        held.push_back({ root, {} });
    auto contentOf = [&](const std::string& root) -> std::vector<std::string>* {
        for (auto& [title, content] : held) {
            if (title == root)
                return &content;
        }
        ADD_FAILURE() << root << " is no root";
        return nullptr;
    };
    std::vector<std::string> shown;
    std::vector<std::string>* into = nullptr;
    for (const std::string& line : before) {
        if (line.starts_with("D ")) {
            shown.push_back(line.substr(2));
            into = contentOf(line.substr(2));
        } else if (into != nullptr) {
            into->push_back(line);
        }
    }
    bool whole = false;
    for (const std::string& line : given) {
        if (line.starts_with("D ") || line.starts_with("B ")) {
            const std::string title = line.substr(2);
            std::string root = roots.fallback;
            whole = true;
            for (const auto& [top, same] : roots.sameAs) {
                if (line.starts_with("D ") && top == title) {
                    root = same;
                    whole = false;
                }
            }
            into = contentOf(root);
            if (whole && into != nullptr)
                into->push_back("  " + line);
        } else if (into != nullptr) {
            into->push_back(whole ? "  " + line : line);
        }
    }
    std::vector<std::string> outline;
    for (const auto& [title, content] : held) {
        if (content.empty() && std::find(shown.begin(), shown.end(), title) == shown.end())
            continue;
        outline.push_back("D " + title);
        outline.insert(outline.end(), content.begin(), content.end());
    }
    return outline;
}

// Firefox's menu, which Chromium has no like of, goes whole into its other bookmarks.
const Roots kChromiumRoots { { "Bookmarks bar", "Other bookmarks", "Mobile bookmarks" },
    { { "Bookmarks Toolbar", "Bookmarks bar" }, { "Other Bookmarks", "Other bookmarks" },
        { "Mobile Bookmarks", "Mobile bookmarks" } },
    "Other bookmarks" };
const Roots kFirefoxRoots { { "Bookmarks Menu", "Bookmarks Toolbar", "Other Bookmarks",
                                "Mobile Bookmarks" },
    { { "Bookmarks bar", "Bookmarks Toolbar" }, { "Other bookmarks", "Other Bookmarks" },
        { "Mobile bookmarks", "Mobile Bookmarks" } },
    "Bookmarks Menu" };

// The lines of the top folder `title` in `outline`, itself first; none when it is not there.
std::vector<std::string> TopFolder(
    const std::vector<std::string>& outline, const std::string& title)
{
    auto start = std::find(outline.begin(), outline.end(), "D " + title);
    if (start == outline.end())
        return {};
    auto end = start + 1;
    while (end != outline.end() && end->starts_with("  "))
        ++end;
    return { start, end };
}

class QtWizardBrowsers : public testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveXTools())
            GTEST_SKIP() << "needs an X server (DISPLAY), xdotool and ImageMagick's import";
        if (const std::string why = WhyNoRealBrowsers(); !why.empty())
            GTEST_SKIP() << why;
        firefox = OfferedStore("Firefox");
        chromium = OfferedStore("Chromium");
        ASSERT_GE(firefox, 0) << "the wizard offers no Firefox store";
        ASSERT_GE(chromium, 0) << "the wizard offers no Chromium store";
    }

    int32 firefox = -1, chromium = -1;
};

TEST_F(QtWizardBrowsers, AUserMovesFirefoxBookmarksIntoChromium)
{
    const std::string root = FreshStoreFolder("QtWizardFirefoxToChromium");
    const std::string source = FirefoxProfileFilledWith("firefox-source", BrowserTreeFixture());
    ASSERT_FALSE(source.empty());
    // What Firefox holds: its own export as it quit after the import.
    const std::vector<std::string> held
        = OutlineOfFirefoxHtml(source + "/bookmarks.html", { false, false });
    const std::string userData = ChromiumProfileHolding("chromium-destination",
        { "D Bookmarks bar", "  B Already there <https://already.example/>" });
    bool unchanged = false;
    const std::vector<std::string> before = TreeChromiumShows(userData, &unchanged);
    ASSERT_EQ(before.size(), 4u);

    Conversion c { firefox, chromium, source + "/places.sqlite", userData + "/Default/Bookmarks",
        { "Bookmarks Menu", "Bookmarks Toolbar" }, { "Left out", "Not copied" },
        PictureFolder(root) + "/wizard-firefox-chromium", {}, {} };
    Convert(&c);
    EXPECT_EQ(FirstDifference(c.listed, held), "");
    EXPECT_EQ(FirstDifference(c.ticked, Without(Without(held, "Left out"), "Not copied")), "");

    const std::vector<std::string> shown = TreeChromiumShows(userData, &unchanged);
    EXPECT_TRUE(unchanged) << "Chromium rewrote the file the wizard wrote";
    EXPECT_EQ(FirstDifference(shown, Placed(before, c.ticked, kChromiumRoots)), "");
}

// Moves what the Chromium profile holds (`tree`) into a new Firefox profile,
// all but the two rows `untick` names (the folders `open` names opened
// first), and checks what Firefox shows afterwards.
void MoveChromiumIntoFirefox(int32 chromium, int32 firefox, const std::string& userData,
    const std::vector<std::string>& tree, const std::vector<std::string>& open,
    const std::array<std::string, 2>& untick, const std::string& pictures)
{
    // Chromium takes the file as it is, and holds the tree.
    bool unchanged = false;
    ASSERT_EQ(FirstDifference(TreeChromiumShows(userData, &unchanged), tree), "");
    ASSERT_TRUE(unchanged);
    const std::string profile = NewFirefoxProfile("firefox-destination");
    ASSERT_FALSE(profile.empty());
    const std::vector<std::string> before = TreeFirefoxShows(profile);

    Conversion c { chromium, firefox, userData + "/Default/Bookmarks", profile + "/places.sqlite",
        open, { untick[0], untick[1] }, pictures, {}, {} };
    Convert(&c);
    EXPECT_EQ(FirstDifference(c.listed, tree), "");
    EXPECT_EQ(FirstDifference(c.ticked, Without(Without(tree, untick[0]), untick[1])), "");

    // Firefox's bookmark file leaves its mobile bookmarks out: they are read
    // from the profile the browser started on and left.
    const std::vector<std::string> placed = Placed(before, c.ticked, kFirefoxRoots);
    const std::vector<std::string> mobile = TopFolder(placed, "Mobile Bookmarks");
    std::vector<std::string> shown = placed;
    if (!mobile.empty())
        shown = Without(shown, "Mobile Bookmarks");
    EXPECT_EQ(FirstDifference(TreeFirefoxShows(profile), shown), "");
    FirefoxTree kept;
    ASSERT_TRUE(ReadFirefoxPlaces(profile + "/places.sqlite", &kept).Ok());
    EXPECT_EQ(
        FirstDifference(TopFolder(Outline(kept, { false, false }), "Mobile Bookmarks"), mobile),
        "");
}

// A tree with the hard cases in all three roots, written into the profile here.
TEST_F(QtWizardBrowsers, AUserMovesChromiumBookmarksIntoFirefox)
{
    const std::string root = FreshStoreFolder("QtWizardChromiumToFirefox");
    std::vector<std::string> tree = {
        "D Bookmarks bar",
        "  B Grüße aus Köln — 東京 🚀 <https://example.com/gr%C3%BC%C3%9Fe>",
        "  B Fish & Chips <b> \"quoted\" <https://example.com/q?a=1&b=%3Cx%3E&c=%22>",
        "  B A 2,000-byte URL <https://example.com/" + std::string(1980, 'u') + ">",
        "  D Empty folder",
    };
    for (int level = 1; level <= 10; level++)
        tree.push_back(std::string(2 * level, ' ') + "D Level " + std::to_string(level));
    tree.push_back(std::string(22, ' ') + "B At level ten <https://deep.example/ten>");
    tree.insert(tree.end(),
        { "  D Left out", "    B Not wanted either <https://left.example/out>", "D Other bookmarks",
            "  B Other & more <https://other.example/>",
            "  B Not copied <https://unticked.example/>", "D Mobile bookmarks",
            "  B 携帯 <https://mobile.example/>" });
    MoveChromiumIntoFirefox(chromium, firefox, ChromiumProfileHolding("chromium-source", tree),
        tree, { "Bookmarks bar", "Other bookmarks" }, { "Left out", "Not copied" },
        PictureFolder(root) + "/wizard-chromium-firefox");
}

// A profile Chromium filled itself, by its first-run import of a bookmark file.
TEST_F(QtWizardBrowsers, AUserMovesWhatChromiumImportedIntoFirefox)
{
    if (const std::string why = RealChromium::WhyNoFirstRun(); !why.empty())
        GTEST_SKIP() << why;
    const std::string html = std::string(GLEANFOLD_CHROMIUM_FIXTURES) + "/first-run.html";
    const std::string userData
        = ChromiumProfileImporting("chromium-imported", html, "At level ten");
    ASSERT_FALSE(userData.empty());
    // What the import made of the file, and two rows to leave out: the folder
    // the import put the bar's outside in, and one bookmark.
    MoveChromiumIntoFirefox(chromium, firefox, userData, FirstRunOutline(), { "Bookmarks bar" },
        { "Imported", "Fish & Chips <b> \"quoted\"" }, "");
}

}  // namespace
