// The wizard with a real browser's profile at one end, where it goes wrong:
// the browser runs on the profile chosen as the destination, or the store
// chosen as the source is damaged. Each is told in one alert, and the
// browser's store is left as it was.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

#include <BookmarkHandler.h>
#include <Errors.h>
#include <Stores.h>

#include "BrowserProfiles.h"
#include "ChromiumFixtures.h"
#include "FirefoxTestKit.h"
#include "RealChromium.h"
#include "WizardFixture.h"

namespace fs = std::filesystem;
using namespace gftest;

namespace {

class BrowserStoreWizard : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        if (const std::string why = WhyNoRealBrowsers(); !why.empty())
            GTEST_SKIP() << why;
    }

    // A small Favorites tree to export.
    std::string Favorites()
    {
        const std::string favorites = At("Favorites");
        make_dir(favorites + "/Work");
        write_favorite(favorites + "/Home page.url", "https://home.example/");
        write_favorite(favorites + "/Work/Wiki.url", "https://wiki.example/");
        return favorites;
    }

    // Exports the Favorites into the destination of store `code` and returns
    // the alerts the export told.
    std::vector<AlertRequest> ExportInto(int32 code, const std::string& destination)
    {
        Start();
        ImportFrom(BROWSER_EXPLORER, Favorites(), code, destination);
        EXPECT_EQ(Rows().size(), 3u);
        const size_t before = alerts.seen.size();
        Send(MSG_FWD);
        return std::vector<AlertRequest>(
            alerts.seen.begin() + static_cast<long>(before), alerts.seen.end());
    }
};

// The profile's lock names this browser.
bool LockedBy(const std::string& userData, pid_t pid)
{
    char target[256] = {};
    const std::string lock = userData + "/SingletonLock";
    const ssize_t length = readlink(lock.c_str(), target, sizeof target - 1);
    const std::string suffix = "-" + std::to_string(pid);
    return length > static_cast<ssize_t>(suffix.size()) && std::string(target).ends_with(suffix);
}

std::string Texts(const std::vector<AlertRequest>& told)
{
    std::string texts;
    for (const AlertRequest& alert : told)
        texts += "[" + alert.title + "] " + alert.text + "\n";
    return texts;
}

TEST_F(BrowserStoreWizard, AFirefoxRunningOnTheDestinationIsToldOnceAndNothingIsWritten)
{
    const int32 firefox = OfferedStore("Firefox");
    ASSERT_GE(firefox, 0) << "the wizard offers no Firefox store";
    const std::string profile = NewFirefoxProfile("running-firefox");
    ASSERT_FALSE(profile.empty());
    const std::string places = profile + "/places.sqlite";

    const std::string ready = profile + ".ready", until = profile + ".until";
    fs::remove(ready);
    fs::remove(until);
    // Written by the browser's thread while this one waits for the start.
    std::atomic<bool> clean { false };
    std::string output;
    std::thread browser([&] {
        clean = RunFirefox(
            profile, false, &output, "--ready '" + ready + "' --until '" + until + "'");
    });
    std::vector<AlertRequest> told;
    std::string bytes;
    {
        // Firefox is let go however the test ends; the helper also gives up by
        // itself, and kills it, after its time-out.
        struct LetGo {
            const std::string& until;
            std::thread& browser;
            ~LetGo()
            {
                std::ofstream(until).close();
                browser.join();
            }
        } letGo { until, browser };
        for (int i = 0; i < 1200 && !fs::exists(ready) && !clean; i++)
            usleep(100000);
        ASSERT_TRUE(fs::exists(ready)) << "Firefox did not start:\n" << output;
        ASSERT_TRUE(FirefoxRunsOnProfile(profile));
        bytes = ReadWhole(places);
        told = ExportInto(firefox, profile);
        EXPECT_EQ(ReadWhole(places), bytes);
        EXPECT_FALSE(fs::exists(places + ".gleanfold-backup"));
    }
    EXPECT_TRUE(clean) << output;
    ASSERT_EQ(told.size(), 1u) << Texts(told);
    EXPECT_NE(told[0].text.find("Quit Firefox"), std::string::npos) << told[0].text;
    // And Firefox still holds only the bookmarks a new profile has.
    const std::vector<std::string> shown = TreeFirefoxShows(profile);
    for (const std::string& line : shown)
        EXPECT_EQ(line.find(".example/"), std::string::npos) << line;
}

TEST_F(BrowserStoreWizard, AChromiumRunningOnTheDestinationIsToldOnceAndNothingIsWritten)
{
    const int32 chromium = OfferedStore("Chromium");
    ASSERT_GE(chromium, 0) << "the wizard offers no Chromium store";
    const std::string userData = ChromiumProfileHolding(
        "running-chromium", { "D Bookmarks bar", "  B Kept <https://kept.example/>" });
    const std::string file = userData + "/Default/Bookmarks";

    RealChromium browser(userData);
    ASSERT_EQ(browser.Start(), "");
    // Started, on the profile, with the bookmarks loaded.
    ASSERT_TRUE(browser.WaitFor(
        [&] {
            return LockedBy(userData, browser.Pid()) && RealChromium::BookmarksLoaded(userData);
        },
        60))
        << "Chromium did not start within 60 s:\n"
        << browser.Log();
    const std::string bytes = read_file(file);
    const std::vector<AlertRequest> told = ExportInto(chromium, userData);
    ASSERT_EQ(told.size(), 1u) << Texts(told);
    EXPECT_NE(told[0].text.find("Quit"), std::string::npos)
        << "says nothing of quitting: " << told[0].text;
    EXPECT_EQ(read_file(file), bytes);
    // Nor anywhere else: the folder chosen is the browser's, not a profile.
    EXPECT_FALSE(exists(userData + "/Bookmarks"));
    EXPECT_TRUE(browser.Quit()) << "Chromium did not quit within 30 s";
}

// A damaged store chosen as the source: told once, nothing read from it.
struct DamagedSource {
    const char* name;
    const char* store;
    // Makes the damaged store in the folder and returns what the user chooses.
    std::function<std::string(const std::string& folder)> make;
};

void PrintTo(const DamagedSource& source, std::ostream* out)
{
    *out << source.name;
}

class DamagedBrowserSource : public WizardTest,
                             public testing::WithParamInterface<DamagedSource> { };

TEST_P(DamagedBrowserSource, IsToldOnceAndNothingIsListed)
{
    const int32 code = OfferedStore(GetParam().store);
    ASSERT_GE(code, 0) << "the wizard offers no " << GetParam().store << " store";
    const std::string source = GetParam().make(At("source"));
    const std::string bytes = read_file(source);
    Start();
    ImportFrom(code, source, BROWSER_EXPLORER, At("Converted"));
    const std::vector<AlertRequest> told = alerts.seen;
    ASSERT_EQ(told.size(), 1u) << Texts(told);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(read_file(source), bytes);
}

INSTANTIATE_TEST_SUITE_P(Stores, DamagedBrowserSource,
    testing::Values(
        // What Chromium wrote, cut off halfway through.
        DamagedSource { "TruncatedBookmarks", "Chromium",
            [](const std::string& folder) {
                const std::string whole = ChromiumFixture("first-run/Bookmarks");
                make_dir(folder + "/Default");
                write_file(folder + "/Default/Bookmarks", whole.substr(0, whole.size() / 2));
                return folder + "/Default/Bookmarks";
            } },
        // A database of Firefox's schema whose pages after the first are garbage.
        DamagedSource { "CorruptPlaces", "Firefox",
            [](const std::string& folder) {
                make_dir(folder);
                const std::string places = MakeEmptyPlaces(folder);
                // The schema lives in the first page; the tables' pages follow.
                std::string bytes = read_file(places);
                for (size_t at = 4096; at < bytes.size(); at++)
                    bytes[at] = static_cast<char>(0xA5 ^ (at * 7));
                write_file(places, bytes);
                fs::remove(places + "-wal");
                fs::remove(places + "-shm");
                return places;
            } }),
    [](const testing::TestParamInfo<DamagedSource>& param) {
        return std::string(param.param.name);
    });

}  // namespace
