/*
 * Makes profiles that real browsers can start on, and turns what a browser or the wizard holds
 * into outline lines, so that tests compare plain lists of strings. A profile is made first, and
 * its path is what the tests hand on. The functions that read a tree start the browser on that
 * path, let it quit, and only then look at its file. A browser that does not start is reported as
 * a test failure here, and an empty path or list goes back.
 */
#include "BrowserProfiles.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <Stores.h>
#include <Win_Bookmarks.h>
#include <chromium/ChromiumProfile.h>

#include "ChromiumFixtures.h"
#include "FirefoxTestKit.h"
#include "RealChromium.h"
#include "TestFiles.h"

namespace gftest {

namespace fs = std::filesystem;

int32 OfferedStore(const char* label)
{
    for (const Store* store : offered_stores()) {
        if (std::string(store->label) == label)
            return store->code;
    }
    return -1;
}

// The position in offered_stores() is the button's index, since the wizard's groups hold one
// button for each offered store in that order; the code of a store that is not offered gives -1.
int32 RadioIndexOf(int32 code)
{
    const std::vector<const Store*> offered = offered_stores();
    for (size_t i = 0; i < offered.size(); i++) {
        if (offered[i]->code == code)
            return static_cast<int32>(i);
    }
    return -1;
}

std::string WhyNoRealBrowsers()
{
    // Chromium is asked only when Firefox can run, so one reason is told even when neither can.
    const std::string firefox = WhyNoRealFirefox();
    return firefox.empty() ? RealChromium::WhyCannotRun() : firefox;
}

std::string BrowserTreeFixture()
{
    return std::string(GLEANFOLD_APP_FIXTURES) + "/browser-tree.html";
}

std::string FirefoxProfileFilledWith(const std::string& name, const std::string& html)
{
    const std::string profile = FreshFolder(name);
    // The file must lie in the profile under this name before the first start for Firefox to
    // import it then.
    fs::copy_file(html, profile + "/bookmarks.html");
    std::string output;
    if (!RunFirefox(profile, true, &output)) {
        ADD_FAILURE() << "Firefox did not import " << html << ":\n" << output;
        return "";
    }
    return profile;
}

std::string NewFirefoxProfile(const std::string& name)
{
    const std::string profile = FreshFolder(name);
    std::string output;
    if (!RunFirefox(profile, false, &output)) {
        ADD_FAILURE() << "Firefox did not start on a new profile:\n" << output;
        return "";
    }
    // Quitting exports the bookmarks to this file; it is removed so that the profile holds them
    // only in Firefox's own store.
    fs::remove(profile + "/bookmarks.html");
    return profile;
}

std::vector<std::string> TreeFirefoxShows(const std::string& profile)
{
    const std::string exported = profile + "/bookmarks.html";
    // An export left by an earlier run would otherwise be read as this run's result if Firefox
    // wrote none.
    fs::remove(exported);
    std::string output;
    if (!RunFirefox(profile, false, &output)) {
        ADD_FAILURE() << "Firefox did not start and quit on " << profile << ":\n" << output;
        return {};
    }
    std::vector<std::string> shown = OutlineOfFirefoxHtml(exported, { false, false });
    // A new profile's own bookmarks, one folder in the menu.
    const auto start = std::find(shown.begin(), shown.end(), "  D Mozilla Firefox");
    // The folder's line is indented by two spaces and what it holds by four or more, so the first
    // line with less ends it: of "  D Mozilla Firefox", "    B Help", "  D Work" the first two go
    // and Work stays.
    if (start != shown.end()) {
        auto end = start + 1;
        while (end != shown.end() && end->starts_with("    "))
            ++end;
        shown.erase(start, end);
    }
    return shown;
}

std::string ChromiumProfileHolding(const std::string& name, const std::vector<std::string>& lines)
{
    const std::string userData = FreshFolder(name) + "/chromium";
    make_dir(userData + "/Default");
    const ChromiumProfile profile { userData, userData + "/Default",
        userData + "/Default/Bookmarks" };
    const ChromiumResult written = WriteChromiumProfile(profile, Entries(lines));
    EXPECT_TRUE(written.Ok()) << written.message;
    return userData;
}

std::string ChromiumProfileImporting(
    const std::string& name, const std::string& html, const std::string& last)
{
    const std::string folder = FreshFolder(name);
    const std::string preferences = folder + "/initial_preferences";
    // The path in html is pasted into the JSON as it stands, so it must hold no quotation mark or
    // backslash.
    write_file(preferences,
        R"({"distribution": {"import_bookmarks_from_file": ")" + html
            + R"(", "import_bookmarks": false, "make_chrome_default_for_user": false,)"
              R"( "skip_first_run_ui": true}, "browser": {"check_default_browser": false}})");
    const std::string userData = folder + "/chromium";
    const std::string file = userData + "/Default/Bookmarks";
    RealChromium chromium(userData);
    const std::string started = chromium.Start(preferences);
    if (!started.empty()) {
        ADD_FAILURE() << started;
        return "";
    }
    // Start can return before the import is in the file, so the file's text is polled for the last
    // title, for up to 60 seconds.
    const bool imported
        = chromium.WaitFor([&] { return read_file(file).find(last) != std::string::npos; }, 60);
    EXPECT_TRUE(imported) << "Chromium did not import " << html << " within 60 s:\n"
                          << chromium.Log();
    EXPECT_TRUE(chromium.Quit()) << "Chromium did not quit within 30 s";
    return imported ? userData : "";
}

std::vector<std::string> TreeChromiumShows(const std::string& userData, bool* unchanged)
{
    const std::string file = userData + "/Default/Bookmarks";
    const std::string before = read_file(file);
    {
        // The block ends this object's life before the file is read again, so the comparison sees
        // what the browser left after quitting.
        RealChromium chromium(userData);
        const std::string started = chromium.Start();
        if (!started.empty()) {
            ADD_FAILURE() << started;
            return {};
        }
        EXPECT_TRUE(chromium.WaitFor([&] { return RealChromium::BookmarksLoaded(userData); }, 60))
            << "Chromium did not load the bookmarks within 60 s:\n"
            << chromium.Log();
        EXPECT_TRUE(chromium.Quit()) << "Chromium did not quit within 30 s";
    }
    *unchanged = read_file(file) == before;
    ChromiumProfile profile;
    EXPECT_TRUE(ResolveChromiumProfile(userData, &profile).Ok());
    std::vector<ChromiumEntry> entries;
    const ChromiumResult read = ReadChromiumProfile(profile, &entries);
    EXPECT_TRUE(read.Ok()) << read.message;
    return Outline(entries);
}

std::vector<std::string> RecordOutline(bool tickedOnly)
{
    std::vector<std::string> lines;
    if (!Win_Bookmarks::LockMain())
        return lines;
    for (int32 i = 0; i < BookHandler->CountRecords(); i++) {
        const Bookmark* record = BookHandler->RecordAt(i);
        if (tickedOnly && !record->IsSelected())
            continue;
        std::string line
            = std::string(2 * record->level, ' ') + (record->isDir ? "D " : "B ") + record->title;
        if (!record->isDir)
            line += std::string(" <") + record->url + ">";
        lines.push_back(line);
    }
    Win_Bookmarks::UnlockMain();
    return lines;
}

}  // namespace gftest
