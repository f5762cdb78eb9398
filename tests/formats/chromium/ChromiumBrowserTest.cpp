// The store against Debian's Chromium itself: a profile it filled is read as
// it holds it, and a file written here is taken as written.
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <chromium/ChromiumJson.h>
#include <chromium/ChromiumProfile.h>

#include "ChromiumFixtures.h"
#include "RealChromium.h"
#include "ScratchTree.h"
#include "TestFiles.h"

using namespace gftest;

namespace {

class ChromiumBrowser : public ScratchTree {
protected:
    void SetUp() override
    {
        ScratchTree::SetUp();
        if (const std::string why = RealChromium::WhyCannotRun(); !why.empty())
            GTEST_SKIP() << why;
    }

    // The tree Chromium shows of the profile's file, read back through our reader.
    static std::vector<std::string> Held(const std::string& userData)
    {
        ChromiumProfile profile;
        EXPECT_TRUE(ResolveChromiumProfile(userData, &profile).Ok());
        std::vector<ChromiumEntry> entries;
        const ChromiumResult result = ReadChromiumProfile(profile, &entries);
        EXPECT_TRUE(result.Ok()) << result.message;
        return Outline(entries);
    }

    // Starts Chromium on the profile, waits until it has loaded the bookmarks and quits it.
    void StartLoadAndQuit(const std::string& userData)
    {
        RealChromium chromium(userData);
        ASSERT_EQ(chromium.Start(), "");
        EXPECT_TRUE(chromium.WaitFor([&] { return RealChromium::BookmarksLoaded(userData); }, 60))
            << "Chromium did not load the bookmarks within 60 s:\n"
            << chromium.Log();
        EXPECT_TRUE(chromium.Quit()) << "Chromium did not quit within 30 s";
        // Quit by SIGTERM, it ends as a session does and leaves its lock,
        // which no longer stands in the way.
        const ChromiumProfile profile { userData, userData + "/Default", "" };
        EXPECT_TRUE(CheckChromiumNotRunning(profile).Ok());
    }

    // The profile's lock names this browser.
    static bool Locked(const std::string& userData, pid_t pid)
    {
        char target[256] = {};
        const std::string lock = userData + "/SingletonLock";
        const ssize_t length = readlink(lock.c_str(), target, sizeof target - 1);
        const std::string suffix = "-" + std::to_string(pid);
        return length > static_cast<ssize_t>(suffix.size())
            && std::string(target).substr(static_cast<size_t>(length) - suffix.size()) == suffix;
    }

    // Titles and URLs with multi-byte text, & < > ", a 2,000-byte URL, an
    // empty folder and ten levels, in all three roots.
    static std::vector<std::string> Tree()
    {
        std::vector<std::string> lines = {
            "D Bookmarks bar",
            "  B Grüße aus Köln — 東京 🚀 <https://example.com/gr%C3%BC%C3%9Fe>",
            "  B Fish & Chips <b> \"quoted\" <https://example.com/q?a=1&b=%3Cx%3E&c=%22>",
            "  B A 2,000-byte URL <https://example.com/" + std::string(1980, 'u') + ">",
            "  D Empty folder",
        };
        for (int level = 1; level <= 10; level++)
            lines.push_back(std::string(2 * level, ' ') + "D Level " + std::to_string(level));
        lines.push_back(std::string(22, ' ') + "B At level ten <https://deep.example/ten>");
        lines.insert(lines.end(),
            { "D Other bookmarks", "  B Other & more <https://other.example/>",
                "D Mobile bookmarks", "  B 携帯 <https://mobile.example/>" });
        return lines;
    }
};

// A first run that imports fixtures/first-run.html fills the profile; what
// Chromium then holds is what we read, and its checksum is ours.
TEST_F(ChromiumBrowser, AProfileChromiumFilledOnItsFirstRunIsReadAsItHoldsIt)
{
    if (const std::string why = RealChromium::WhyNoFirstRun(); !why.empty())
        GTEST_SKIP() << why;
    const std::string preferences = At("initial_preferences");
    write_file(preferences,
        R"({"distribution": {"import_bookmarks_from_file": ")"
            + ChromiumFixturePath("first-run.html")
            + R"(", "import_bookmarks": false, "make_chrome_default_for_user": false,)"
              R"( "skip_first_run_ui": true}, "browser": {"check_default_browser": false}})");
    const std::string userData = At("ud");
    const std::string file = userData + "/Default/Bookmarks";
    {
        RealChromium chromium(userData);
        ASSERT_EQ(chromium.Start(preferences), "");
        EXPECT_TRUE(chromium.WaitFor(
            [&] { return read_file(file).find("At level ten") != std::string::npos; }, 60))
            << "Chromium did not import the file within 60 s:\n"
            << chromium.Log();
        EXPECT_TRUE(chromium.Quit()) << "Chromium did not quit within 30 s";
    }
    EXPECT_EQ(Held(userData), FirstRunOutline());
    ChromiumStore store;
    ASSERT_TRUE(ReadChromiumFile(file, &store).Ok());
    EXPECT_EQ(ChromiumChecksum(store), store.storedChecksum);
}

// A tree written into a new profile: Chromium loads it and, quit cleanly,
// leaves the file as it was (a file it had to renumber it writes again, see
// below), and the tree in it is the one written. While it runs, a write is
// refused and changes nothing.
TEST_F(ChromiumBrowser, ATreeWrittenIntoANewProfileIsTakenAsWritten)
{
    const std::string userData = At("ud");
    make_dir(userData + "/Default");
    const ChromiumProfile profile { userData, userData + "/Default",
        userData + "/Default/Bookmarks" };
    ASSERT_TRUE(WriteChromiumProfile(profile, Entries(Tree())).Ok());
    const std::string written = read_file(profile.bookmarks);
    StartLoadAndQuit(userData);
    EXPECT_EQ(read_file(profile.bookmarks), written) << "Chromium rewrote the file";
    EXPECT_EQ(Held(userData), Tree());

    RealChromium chromium(userData);
    ASSERT_EQ(chromium.Start(), "");
    ASSERT_TRUE(chromium.WaitFor([&] { return Locked(userData, chromium.Pid()); }, 60))
        << chromium.Log();
    // Chromium keeps a Bookmarks.bak of its own.
    const std::string backup = read_file(profile.bookmarks + ".bak");
    const ChromiumResult refused
        = WriteChromiumProfile(profile, Entries({ "D Bookmarks bar", "  B Late <https://late/>" }));
    EXPECT_EQ(refused.status, B_BUSY) << refused.message;
    EXPECT_EQ(read_file(profile.bookmarks), written);
    EXPECT_EQ(read_file(profile.bookmarks + ".bak"), backup);
    EXPECT_TRUE(chromium.Quit());
}

// The check above can fail: the same file with one id given twice is loaded,
// renumbered and written again by Chromium.
TEST_F(ChromiumBrowser, AFileWithAnIdTakenTwiceIsWrittenAgainByChromium)
{
    const std::string userData = At("ud");
    make_dir(userData + "/Default");
    const ChromiumProfile profile { userData, userData + "/Default",
        userData + "/Default/Bookmarks" };
    ASSERT_TRUE(WriteChromiumProfile(profile, Entries(Tree())).Ok());
    ChromiumStore store;
    ASSERT_TRUE(ReadChromiumFile(profile.bookmarks, &store).Ok());
    ChromiumNode& first = *store.roots[kBookmarkBar].children[0];
    ChromiumNode& second = *store.roots[kBookmarkBar].children[1];
    second.id = first.id;
    const std::string clashing = EncodeChromiumBookmarks(store);
    write_file(profile.bookmarks, clashing);
    StartLoadAndQuit(userData);
    const std::string after = read_file(profile.bookmarks);
    EXPECT_NE(after, clashing);
    ChromiumStore rewritten;
    ASSERT_TRUE(ReadChromiumFile(profile.bookmarks, &rewritten).Ok());
    EXPECT_NE(rewritten.roots[kBookmarkBar].children[1]->id, first.id);
    EXPECT_EQ(Held(userData), Tree());
}

}  // namespace
