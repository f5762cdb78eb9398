// The codec against the real firefox-esr: a profile that Firefox filled is
// read as Firefox's own export shows it, a tree the codec writes is exported
// by Firefox as written, and a running Firefox is read from and never written to;
// and the helper that drives it, with a Firefox that crashes.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include <Errors.h>
#include <firefox/FirefoxPlaces.h>
#include <firefox/FirefoxUrls.h>

#include "FirefoxTestKit.h"
#include "TestFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace gftest;

class FirefoxBrowser : public testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = WhyNoRealFirefox(); !why.empty())
            GTEST_SKIP() << why;
    }

    // A profile that Firefox filled by importing the fixture at its first start.
    std::string FilledProfile(const std::string& name)
    {
        const std::string profile = FreshFolder(name);
        fs::copy_file(FirefoxFixturePath("firefox-import.html"), profile + "/bookmarks.html");
        std::string output;
        EXPECT_TRUE(RunFirefox(profile, true, &output)) << output;
        return profile;
    }
};

TEST_F(FirefoxBrowser, AProfileFirefoxFilledIsReadAsFirefoxExportsIt)
{
    const std::string profile = FilledProfile("filled");
    FirefoxTree tree;
    const FirefoxStatus status = ReadFirefoxPlaces(profile + "/places.sqlite", &tree);
    ASSERT_TRUE(status.Ok()) << status.message;

    // Firefox rewrote bookmarks.html from its store as it quit.
    const std::vector<std::string> exported = OutlineOfFirefoxHtml(profile + "/bookmarks.html");
    EXPECT_EQ(FirstDifference(Outline(tree), exported), "");
    // What the comparison covers: the fixture's hard cases, as Firefox keeps them.
    const std::string all = [&] {
        std::string text;
        for (const std::string& line : exported)
            text += line + "\n";
        return text;
    }();
    EXPECT_NE(
        all.find("B Café & crème: <b> \"très\" bon — 日本語 🍰 <https://example.org/caf%C3%A9>"),
        std::string::npos);
    EXPECT_NE(all.find("keyword=cafe tags=food,paris"), std::string::npos);
    EXPECT_NE(all.find(std::string(22, ' ') + "B At level 10"), std::string::npos);
    EXPECT_NE(all.find("D Empty folder"), std::string::npos);
    EXPECT_NE(all.find("D Bookmarks Toolbar"), std::string::npos);
    EXPECT_NE(all.find("D Other Bookmarks"), std::string::npos);
    size_t longest = 0;
    for (uint32 index = 0; index < tree.nodes.size(); index++)
        longest = std::max(longest, tree.nodes[index].url.size());
    EXPECT_EQ(longest, 2000u);
}

// Firefox's own url_hash, rev_host and origins, for every URL it stored.
TEST_F(FirefoxBrowser, UrlDerivationsMatchWhatFirefoxStored)
{
    const std::string profile = FilledProfile("derived");
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open_v2(
                  (profile + "/places.sqlite").c_str(), &database, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(database,
                  "SELECT p.url, p.url_hash, p.rev_host, o.prefix, o.host FROM moz_places p "
                  "JOIN moz_origins o ON o.id = p.origin_id",
                  -1, &rows, nullptr),
        SQLITE_OK);
    int count = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const std::string url = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        SCOPED_TRACE(url.substr(0, 80));
        EXPECT_EQ(FirefoxUrlHash(url), static_cast<uint64>(sqlite3_column_int64(rows, 1)));
        EXPECT_EQ(
            FirefoxReversedHost(url), reinterpret_cast<const char*>(sqlite3_column_text(rows, 2)));
        const FirefoxOrigin origin = FirefoxOriginOf(url);
        EXPECT_EQ(origin.prefix, reinterpret_cast<const char*>(sqlite3_column_text(rows, 3)));
        EXPECT_EQ(origin.host, reinterpret_cast<const char*>(sqlite3_column_text(rows, 4)));
        count++;
    }
    sqlite3_finalize(rows);
    sqlite3_close(database);
    EXPECT_GE(count, 15);
}

TEST_F(FirefoxBrowser, ATreeWrittenIntoAFreshProfileIsExportedByFirefoxAsWritten)
{
    const std::string profile = FreshFolder("written");
    std::string output;
    ASSERT_TRUE(RunFirefox(profile, false, &output)) << output;
    fs::remove(profile + "/bookmarks.html");

    const std::string places = profile + "/places.sqlite";
    FirefoxMergeCounts counts;
    const FirefoxStatus status = MergeIntoFirefoxPlaces(
        places, EntriesOfHtml(FirefoxFixturePath("firefox-import.html")), &counts);
    ASSERT_TRUE(status.Ok()) << status.message;
    EXPECT_EQ(counts.bookmarksAdded, 19u);
    FirefoxTree written;
    ASSERT_TRUE(ReadFirefoxPlaces(places, &written).Ok());

    ASSERT_TRUE(RunFirefox(profile, false, &output)) << output;
    EXPECT_EQ(
        FirstDifference(OutlineOfFirefoxHtml(profile + "/bookmarks.html"), Outline(written)), "");

    // And what Firefox shows is the fixture, beside the bookmarks a new profile starts with.
    std::vector<std::string> shown
        = OutlineOfFirefoxHtml(profile + "/bookmarks.html", { false, false });
    const auto start = std::find(shown.begin(), shown.end(), "  D Mozilla Firefox");
    ASSERT_NE(start, shown.end());
    auto end = start + 1;
    while (end != shown.end() && end->rfind("    ", 0) == 0)
        ++end;
    shown.erase(start, end);
    std::vector<std::string> expected
        = OutlineOfFirefoxHtml(FirefoxFixturePath("firefox-import.html"), { false, false });
    // A record carries no separators; the host is stored in lower case, as Firefox keeps it.
    expected.erase(std::remove(expected.begin(), expected.end(), "  --"), expected.end());
    for (std::string& line : expected) {
        const size_t at = line.find("https://EXAMPLE.com/");
        if (at != std::string::npos)
            line.replace(at, 20, "https://example.com/");
    }
    EXPECT_EQ(FirstDifference(shown, expected), "");
}

TEST_F(FirefoxBrowser, ARunningFirefoxIsReadFromAndNeverWrittenTo)
{
    const std::string profile = FilledProfile("running");
    const std::string places = profile + "/places.sqlite";
    FirefoxTree before;
    ASSERT_TRUE(ReadFirefoxPlaces(places, &before).Ok());

    const std::string ready = profile + "/../running.ready", until = profile + "/../running.until";
    fs::remove(ready);
    fs::remove(until);
    bool clean = false;
    std::string output;
    std::thread firefox([&] {
        clean = RunFirefox(
            profile, false, &output, "--ready '" + ready + "' --until '" + until + "'");
    });
    // The helper gives up by itself (and kills Firefox) after its time-out.
    for (int i = 0; i < 1200 && !fs::exists(ready); i++)
        usleep(100000);
    const bool started = fs::exists(ready);
    EXPECT_TRUE(started) << "Firefox did not start";

    if (started) {
        EXPECT_TRUE(FirefoxRunsOnProfile(profile));
        FirefoxTree during;
        const FirefoxStatus read = ReadFirefoxPlaces(places, &during);
        EXPECT_TRUE(read.Ok()) << read.message;
        EXPECT_EQ(FirstDifference(Outline(during), Outline(before)), "");

        const std::string bytes = ReadWhole(places);
        const FirefoxStatus write = MergeIntoFirefoxPlaces(
            places, EntriesOfHtml(FirefoxFixturePath("firefox-import.html")));
        EXPECT_EQ(write.code, B_BUSY);
        EXPECT_NE(write.message.find("Quit Firefox first"), std::string::npos) << write.message;
        EXPECT_EQ(ReadWhole(places), bytes);
        EXPECT_FALSE(fs::exists(places + ".gleanfold-backup"));
    }
    std::ofstream(until).close();
    firefox.join();
    EXPECT_TRUE(clean) << output;
    EXPECT_FALSE(FirefoxRunsOnProfile(profile));
}

// The helper with a Firefox that crashes as it starts: the failure says how it
// ended and ends with what it printed, so a crash on some machine shows why.
TEST(FirefoxHelper, AFirefoxThatCrashesIsToldWithWhatItPrinted)
{
    const std::string folder = FreshFolder("crashing-firefox");
    const std::string program = folder + "/firefox";
    write_file(program, "#!/bin/sh\necho 'the last words of this Firefox'\nkill -SEGV $$\n");
    fs::permissions(program, fs::perms::owner_all);
    const std::string profile = folder + "/profile";
    make_dir(profile);

    const char* before = getenv("GLEANFOLD_TEST_FIREFOX");
    const std::string kept = before != nullptr ? before : "";
    setenv("GLEANFOLD_TEST_FIREFOX", program.c_str(), 1);
    std::string output;
    const bool ran = RunFirefox(profile, false, &output);
    if (before != nullptr)
        setenv("GLEANFOLD_TEST_FIREFOX", kept.c_str(), 1);
    else
        unsetenv("GLEANFOLD_TEST_FIREFOX");

    EXPECT_FALSE(ran);
    EXPECT_NE(output.find("failed while starting: it exited with status -11"), std::string::npos)
        << output;
    EXPECT_NE(output.find("the last words of this Firefox"), std::string::npos) << output;
}

}  // namespace
