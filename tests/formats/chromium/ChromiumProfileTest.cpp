// A profile of a Chromium-family browser: where it is found, whether its
// browser runs, and the write into it, also when something goes wrong.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chromium/ChromiumJson.h>
#include <chromium/ChromiumProfile.h>

#include "ChromiumFixtures.h"
#include "ScratchTree.h"
#include "TestFiles.h"

using namespace gftest;

namespace {

class ChromiumProfileTest : public ScratchTree {
public:
    // A browser's folder below the scratch home, with a Bookmarks file in each
    // named profile and "Local State" naming the last used one if given.
    void MakeBrowser(const std::string& relative, const std::vector<std::string>& withBookmarks,
        const std::string& lastUsed = "", const std::vector<std::string>& without = {})
    {
        const std::string folder = fHome + relative;
        MakeDir(folder);
        for (const std::string& profile : withBookmarks) {
            MakeDir(folder + "/" + profile);
            MakeFile(folder + "/" + profile + "/Bookmarks", ChromiumFixture("kept/Bookmarks"));
        }
        for (const std::string& profile : without)
            MakeDir(folder + "/" + profile);
        if (!lastUsed.empty())
            MakeFile(folder + "/Local State", R"({"profile": {"last_used": ")" + lastUsed + "\"}}");
    }

    std::string Host() const
    {
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        return host;
    }

    // Bookmarks of kept/ in a profile "Default" of a browser folder "ud".
    ChromiumProfile Profile()
    {
        MakeBrowser("ud", { "Default" });
        return { At("ud"), At("ud/Default"), At("ud/Default/Bookmarks") };
    }

    // The names in the profile folder but Bookmarks itself.
    std::vector<std::string> Beside(const ChromiumProfile& profile) const
    {
        std::vector<std::string> names = folder_names(profile.profile);
        names.erase(std::remove(names.begin(), names.end(), "Bookmarks"), names.end());
        return names;
    }

    std::string fHome;  // where MakeBrowser makes its folders, below the scratch folder
};

// The temporary file of the replace of Bookmarks itself is there.
bool WritingTheNewFile(const ChromiumProfile& profile)
{
    for (const std::string& name : folder_names(profile.profile)) {
        if (name.rfind(".Bookmarks.", 0) == 0 && name.rfind(".Bookmarks.bak.", 0) != 0)
            return true;
    }
    return false;
}

size_t CountNodes(const std::string& path)
{
    ChromiumStore store;
    if (!ReadChromiumFile(path, &store).Ok())
        return 0;
    return FlattenChromiumStore(store).size();
}

}  // namespace

TEST_F(ChromiumProfileTest, TheDefaultIsTheFirstBrowserWhoseProfileHasBookmarks)
{
    struct Case {
        const char* name;
        std::function<void(ChromiumProfileTest&)> make;
        const char* expected;  // below the home; "" for none
    };
    const Case cases[] = {
        { "none at all", [](ChromiumProfileTest&) {}, "" },
        { "Vivaldi only",
            [](ChromiumProfileTest& t) { t.MakeBrowser(".config/vivaldi", { "Default" }); },
            ".config/vivaldi/Default/Bookmarks" },
        { "Chromium before Brave",
            [](ChromiumProfileTest& t) {
                t.MakeBrowser(".config/BraveSoftware/Brave-Browser", { "Default" });
                t.MakeBrowser(".config/chromium", { "Default" });
            },
            ".config/chromium/Default/Bookmarks" },
        { "a Chrome without bookmarks is passed over",
            [](ChromiumProfileTest& t) {
                t.MakeBrowser(".config/google-chrome", {}, "", { "Default" });
                t.MakeBrowser(".config/microsoft-edge", { "Default" });
            },
            ".config/microsoft-edge/Default/Bookmarks" },
        { "the last used profile",
            [](ChromiumProfileTest& t) {
                t.MakeBrowser(".config/chromium", { "Default", "Profile 2" }, "Profile 2");
            },
            ".config/chromium/Profile 2/Bookmarks" },
        { "a last used profile that is gone",
            [](ChromiumProfileTest& t) {
                t.MakeBrowser(".config/chromium", { "Default" }, "Profile 9");
            },
            ".config/chromium/Default/Bookmarks" },
        { "a last used profile that leads out",
            [](ChromiumProfileTest& t) {
                t.MakeBrowser(".config/chromium", { "Default" }, "../../elsewhere");
            },
            ".config/chromium/Default/Bookmarks" },
        { "Flatpak's Chromium",
            [](ChromiumProfileTest& t) {
                t.MakeBrowser(".var/app/org.chromium.Chromium/config/chromium", { "Default" });
            },
            ".var/app/org.chromium.Chromium/config/chromium/Default/Bookmarks" },
    };
    int run = 0;
    for (const Case& c : cases) {
        // Each case's folders go into a home of its own.
        const std::string home = "home" + std::to_string(run++);
        MakeDir(home);
        fHome = home + "/";
        c.make(*this);
        const std::optional<ChromiumProfile> found = DefaultChromiumProfile(At(home));
        if (*c.expected == '\0') {
            EXPECT_FALSE(found.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(found.has_value()) << c.name;
        EXPECT_EQ(found->bookmarks, At(home + "/" + c.expected)) << c.name;
        EXPECT_EQ(found->profile + "/Bookmarks", found->bookmarks) << c.name;
    }
}

TEST_F(ChromiumProfileTest, AChosenFileProfileOrBrowserFolderIsTakenAsItIs)
{
    MakeBrowser("ud", { "Default", "Profile 1" }, "Profile 1");
    MakeDir("fresh");
    // A browser's folder in the first moments of its start: its lock and its
    // Default profile, no "Local State" yet.
    MakeDir("starting/Default");
    MakeLink("starting/SingletonLock", "host-12345");
    struct Case {
        std::string chosen;
        std::string bookmarks;
        std::string userData;
    };
    const Case cases[] = {
        { At("ud/Default/Bookmarks"), At("ud/Default/Bookmarks"), At("ud") },
        { At("ud/Default/"), At("ud/Default/Bookmarks"), At("ud") },
        { At("ud"), At("ud/Profile 1/Bookmarks"), At("ud") },
        { At("fresh"), At("fresh/Bookmarks"), Root() },
        { At("fresh/Bookmarks"), At("fresh/Bookmarks"), Root() },
        { At("starting"), At("starting/Default/Bookmarks"), At("starting") },
    };
    for (const Case& c : cases) {
        ChromiumProfile profile;
        const ChromiumResult result = ResolveChromiumProfile(c.chosen, &profile);
        ASSERT_TRUE(result.Ok()) << c.chosen << ": " << result.message;
        EXPECT_EQ(profile.bookmarks, c.bookmarks) << c.chosen;
        EXPECT_EQ(profile.userData, c.userData) << c.chosen;
    }
    ChromiumProfile profile;
    const ChromiumResult missing = ResolveChromiumProfile(At("nowhere/at/all"), &profile);
    EXPECT_FALSE(missing.Ok());
    EXPECT_NE(missing.message.find(At("nowhere/at/all")), std::string::npos) << missing.message;
}

// The profile's SingletonLock names a live browser: the write is refused with
// a text that says to quit it, and nothing changes. A lock left by a browser
// that is gone does not stand in the way.
TEST_F(ChromiumProfileTest, ARunningBrowserIsToldAndNothingIsWritten)
{
    const ChromiumProfile profile = Profile();
    const std::string before = read_file(profile.bookmarks);
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    struct Case {
        std::string owner;
        bool running;
    };
    const Case cases[] = {
        { Host() + "-" + std::to_string(getpid()), true },
        { "another-host.example-1", true },
        { Host() + "-" + std::to_string(gone), false },
    };
    const auto entries = Entries({ "D Bookmarks bar", "  B New <https://new/>" });
    for (const Case& c : cases) {
        std::filesystem::remove(At("ud/SingletonLock"));
        MakeLink("ud/SingletonLock", c.owner);
        const ChromiumResult check = CheckChromiumNotRunning(profile);
        EXPECT_EQ(!check.Ok(), c.running) << c.owner;
        if (!c.running)
            continue;
        const ChromiumResult result = WriteChromiumProfile(profile, entries);
        EXPECT_EQ(result.status, B_BUSY) << c.owner;
        EXPECT_NE(result.message.find("Quit it first"), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(profile.profile), std::string::npos) << result.message;
        EXPECT_EQ(read_file(profile.bookmarks), before) << c.owner;
        EXPECT_EQ(Beside(profile), std::vector<std::string>()) << c.owner;
    }
    EXPECT_TRUE(WriteChromiumProfile(profile, entries).Ok());
}

// A Bookmarks file that breaks off is refused with its name and stays as it
// was, no backup made of it.
TEST_F(ChromiumProfileTest, ATruncatedFileIsRefusedAndLeftAsItWas)
{
    const ChromiumProfile profile = Profile();
    const std::string whole = read_file(profile.bookmarks);
    const std::string truncated = whole.substr(0, whole.size() * 2 / 3);
    write_file(profile.bookmarks, truncated);
    const ChromiumResult result
        = WriteChromiumProfile(profile, Entries({ "D Bookmarks bar", "  B New <https://new/>" }));
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.message.find(profile.bookmarks), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("breaks off"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("Nothing was written"), std::string::npos) << result.message;
    EXPECT_EQ(read_file(profile.bookmarks), truncated);
    EXPECT_EQ(Beside(profile), std::vector<std::string>());
    std::vector<ChromiumEntry> entries;
    EXPECT_FALSE(ReadChromiumProfile(profile, &entries).Ok());
    EXPECT_TRUE(entries.empty());
}

// The old file stays as Bookmarks.bak, the new one holds both trees and
// checks out; into a new profile the file is made.
TEST_F(ChromiumProfileTest, TheOldFileIsKeptAsBakAndTheNewOneIsWhole)
{
    const ChromiumProfile profile = Profile();
    const std::string old = read_file(profile.bookmarks);
    const auto entries = Entries({ "D Bookmarks bar", "  B New <https://new/>" });
    ChromiumMergeCounts counts;
    ASSERT_TRUE(WriteChromiumProfile(profile, entries, &counts).Ok());
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(read_file(profile.bookmarks + ".bak"), old);
    EXPECT_EQ(Beside(profile), std::vector<std::string>({ "Bookmarks.bak" }));
    ChromiumStore store;
    ASSERT_TRUE(ReadChromiumFile(profile.bookmarks, &store).Ok());
    EXPECT_EQ(store.storedChecksum, ChromiumChecksum(store));
    EXPECT_EQ(CountNodes(profile.bookmarks), CountNodes(profile.bookmarks + ".bak") + 1);

    MakeDir("new/Default");
    const ChromiumProfile fresh { At("new"), At("new/Default"), At("new/Default/Bookmarks") };
    ASSERT_TRUE(WriteChromiumProfile(fresh, entries).Ok());
    std::vector<ChromiumEntry> read;
    ASSERT_TRUE(ReadChromiumProfile(fresh, &read).Ok());
    EXPECT_EQ(Outline(read),
        std::vector<std::string>({ "D Bookmarks bar", "  B New <https://new/>", "D Other bookmarks",
            "D Mobile bookmarks" }));
    EXPECT_FALSE(exists(fresh.bookmarks + ".bak"));
    struct stat info;
    ASSERT_EQ(stat(fresh.bookmarks.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The account's bookmarks, kept beside the profile's own, are read after them.
TEST_F(ChromiumProfileTest, AccountBookmarksAreReadBesideTheProfilesOwn)
{
    const ChromiumProfile profile = Profile();
    // As Chromium keeps it while no account is signed in: no roots at all.
    MakeFile("ud/Default/AccountBookmarks",
        R"({"checksum": "d41d8cd98f00b204e9800998ecf8427e", "roots": {}, "version": 1})");
    std::vector<ChromiumEntry> own;
    ASSERT_TRUE(ReadChromiumProfile(profile, &own).Ok());
    EXPECT_EQ(own.size(), 6u);
    ChromiumStore account = StoreOf({ "D Bookmarks bar", "  B Account <https://account/>" });
    MakeFile("ud/Default/AccountBookmarks", EncodeChromiumBookmarks(account));
    std::vector<ChromiumEntry> entries;
    ASSERT_TRUE(ReadChromiumProfile(profile, &entries).Ok());
    const std::vector<std::string> lines = Outline(entries);
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail,
        std::vector<std::string>({ "D Bookmarks bar", "  B Account <https://account/>",
            "D Other bookmarks", "D Mobile bookmarks" }));
    EXPECT_EQ(lines[0], "D Bookmarks bar");
    EXPECT_EQ(lines.size(), 6u + 4u);
}

// The write killed at any moment leaves Bookmarks old or new, whole, and a
// backup that is whole too.
TEST_F(ChromiumProfileTest, AKillDuringTheWriteLeavesTheOldFileOrTheNewOneWhole)
{
    const ChromiumProfile profile = Profile();
    const std::string old = read_file(profile.bookmarks);
    const size_t oldCount = CountNodes(profile.bookmarks);
    // Large enough that the write takes a while, so the kills land during it.
    std::vector<std::string> lines { "D Bookmarks bar" };
    for (int i = 0; i < 100000; i++)
        lines.push_back("  B Bookmark " + std::to_string(i) + " <https://example.com/"
            + std::to_string(i) + ">");
    const auto entries = Entries(lines);
    int killedWhileWriting = 0;
    for (int run = 0; run < 8; run++) {
        write_file(profile.bookmarks, old);
        std::filesystem::remove(profile.bookmarks + ".bak");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(WriteChromiumProfile(profile, entries).Ok() ? 0 : 1);
        // Kill it once the new file's temporary shows, a little later on each run.
        for (int spin = 0; spin < 2000000 && !WritingTheNewFile(profile); spin++)
            ;
        usleep(static_cast<useconds_t>(run * 2000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const size_t now = CountNodes(profile.bookmarks);
        EXPECT_TRUE(now == oldCount || now == oldCount + entries.size() - 1)
            << "run " << run << ": " << now << " nodes";
        if (exists(profile.bookmarks + ".bak")) {
            EXPECT_EQ(read_file(profile.bookmarks + ".bak"), old) << "run " << run;
        }
        // A temporary file left beside it shows that the kill hit a replace.
        bool hitAReplace = false;
        for (const std::string& name : Beside(profile)) {
            if (name != "Bookmarks.bak") {
                hitAReplace
                    = hitAReplace || (WIFSIGNALED(status) && name.rfind(".Bookmarks.", 0) == 0);
                std::filesystem::remove(profile.profile + "/" + name);
            }
        }
        killedWhileWriting += hitAReplace ? 1 : 0;
    }
    EXPECT_GT(killedWhileWriting, 0) << "no kill landed while a file was being replaced";
    // And left alone, the same write completes over what the kills left.
    ASSERT_TRUE(WriteChromiumProfile(profile, entries).Ok());
    EXPECT_EQ(CountNodes(profile.bookmarks), oldCount + entries.size() - 1);
    EXPECT_EQ(Beside(profile), std::vector<std::string>({ "Bookmarks.bak" }));
}
