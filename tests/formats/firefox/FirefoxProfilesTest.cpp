// Finding the default Firefox profile from profiles.ini and installs.ini.

#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include <firefox/FirefoxProfiles.h>

#include "FirefoxTestKit.h"

namespace {

namespace fs = std::filesystem;
using namespace gftest;

// One row of the table: the files to lay out below a home folder and the profile that must be
// found there. The test makes the disk match the row, so a row needs no fixture files of its own.
struct ProfileCase {
    const char* name;
    // The pairs are made in order, path first and then content. For a folder entry the content is
    // ignored, and a path must not be empty because its last character is inspected.
    std::vector<std::pair<std::string, std::string>>
        files;                            // below the home folder; "/" ending: a folder
    // No value means that the search must come back empty, which differs from finding the home
    // folder itself.
    std::optional<std::string> expected;  // below the home folder
};

// The three roots end in a slash, so a file name or a profile folder can be appended directly.
const char kNative[] = ".mozilla/firefox/";
const char kFlatpak[] = ".var/app/org.mozilla.firefox/.mozilla/firefox/";
const char kSnap[] = "snap/firefox/common/.mozilla/firefox/";

// Gives "a" root plus the rest as one string: kNative and "x.one/" become
// ".mozilla/firefox/x.one/", a folder entry because the ending slash survives.
std::string At(const char* root, const char* rest)
{
    return std::string(root) + rest;
}

const std::vector<ProfileCase>& Cases()
{
    // Built once, on the first call, and then shared by reference. Most rows create the profile
    // folder besides the ini; the row with gone.default leaves it out on purpose, so the search
    // has to move on from the native place to the Flatpak one.
    static const std::vector<ProfileCase> cases = {
        { "NoFirefoxAtAll", {}, std::nullopt },
        { "TheInstallDefaultWinsOverDefaultOne",
            { { At(kNative, "profiles.ini"),
                  "[Install4F96D1932A9F858E]\nDefault=b.default-esr\nLocked=1\n\n"
                  "[Profile1]\nName=default\nIsRelative=1\nPath=a.default\nDefault=1\n\n"
                  "[Profile0]\nName=default-esr\nIsRelative=1\nPath=b.default-esr\n\n"
                  "[General]\nStartWithLastProfile=1\nVersion=2\n" },
                { At(kNative, "a.default/"), "" }, { At(kNative, "b.default-esr/"), "" } },
            At(kNative, "b.default-esr") },
        { "InstallsIniIsReadFirst",
            { { At(kNative, "installs.ini"), "[4F96D1932A9F858E]\nDefault=c.other\nLocked=1\n" },
                { At(kNative, "profiles.ini"),
                    "[Install4F96D1932A9F858E]\nDefault=b.default-esr\n\n"
                    "[Profile0]\nName=b\nIsRelative=1\nPath=b.default-esr\n\n"
                    "[Profile1]\nName=c\nIsRelative=1\nPath=c.other\n" },
                { At(kNative, "b.default-esr/"), "" }, { At(kNative, "c.other/"), "" } },
            At(kNative, "c.other") },
        { "DefaultOneWithoutInstallSections",
            { { At(kNative, "profiles.ini"),
                  "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=x\nIsRelative=1\nPath=x."
                  "one\n\n"
                  "[Profile1]\nName=y\nIsRelative=1\nPath=y.two\nDefault=1\n" },
                { At(kNative, "x.one/"), "" }, { At(kNative, "y.two/"), "" } },
            At(kNative, "y.two") },
        { "TheOnlyProfileIsTheDefault",
            { { At(kNative, "profiles.ini"), "[Profile0]\nName=x\nIsRelative=1\nPath=x.only\n" },
                { At(kNative, "x.only/"), "" } },
            At(kNative, "x.only") },
        { "TwoProfilesAndNoDefaultGiveNone",
            { { At(kNative, "profiles.ini"),
                  "[Profile0]\nName=x\nIsRelative=1\nPath=x.one\n\n[Profile1]\nName=y\nIsRelative="
                  "1\nPath=y.two\n" },
                { At(kNative, "x.one/"), "" }, { At(kNative, "y.two/"), "" } },
            std::nullopt },
        { "ANamedProfileThatIsGoneIsPassedOver",
            { { At(kNative, "profiles.ini"),
                  "[Install1]\nDefault=gone.default\n\n[Profile0]\nName=x\nIsRelative=1\nPath=gone."
                  "default\n"
                  "Default=1\n" },
                { At(kFlatpak, "profiles.ini"),
                    "[Profile0]\nName=f\nIsRelative=1\nPath=f.flat\nDefault=1\n" },
                { At(kFlatpak, "f.flat/"), "" } },
            At(kFlatpak, "f.flat") },
        { "TheSnapPlaceIsLookedAtLast",
            { { At(kSnap, "profiles.ini"),
                  "[Profile0]\nName=s\nIsRelative=1\nPath=s.snap\nDefault=1\n" },
                { At(kSnap, "s.snap/"), "" } },
            At(kSnap, "s.snap") },
        { "AnAbsolutePath",
            { { At(kNative, "profiles.ini"),
                  "[Profile0]\nName=abs\nIsRelative=0\nPath=@HOME@/elsewhere/p\nDefault=1\n" },
                { "elsewhere/p/", "" } },
            std::string("elsewhere/p") },
        { "AnIniThatIsNoIni",
            { { At(kNative, "profiles.ini"), "\x01\x02 not [an ini\n=\n" },
                { At(kNative, "x.one/"), "" } },
            std::nullopt },
    };
    return cases;
}

class FirefoxProfiles : public testing::TestWithParam<ProfileCase> { };

TEST_P(FirefoxProfiles, TheDefaultProfileIsFoundWhereItExists)
{
    const ProfileCase& c = GetParam();
    // The case name is part of the folder name, so one case never sees the files of another.
    const std::string home = FreshFolder(std::string("home-") + c.name);
    for (const auto& [path, content] : c.files) {
        const std::string full = home + "/" + path;
        if (path.back() == '/') {
            fs::create_directories(full);
            continue;
        }
        // An ofstream does not create missing folders, so the parents have to exist before the
        // file is written.
        fs::create_directories(fs::path(full).parent_path());
        std::string text = content;
        // An absolute path is known only at run time, so the table holds a marker of 6 characters.
        // "Path=@HOME@/elsewhere/p" becomes the real home followed by "/elsewhere/p". Each pass
        // searches from the start, so the loop ends once no marker is left.
        for (size_t at; (at = text.find("@HOME@")) != std::string::npos;)
            text.replace(at, 6, home);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the search reads it.
        std::ofstream(full) << text;
    }
    const std::optional<std::string> found = FindDefaultFirefoxProfile(home);
    if (!c.expected) {
        // The message is evaluated only when the expectation fails, which is just when there is a
        // value to dereference.
        EXPECT_FALSE(found) << *found;
        return;
    }
    // An assertion rather than an expectation, because the next line dereferences the result.
    ASSERT_TRUE(found);
    // Both sides are normalised, so symbolic links or doubled slashes in the scratch path cannot
    // make equal folders look different.
    EXPECT_EQ(fs::weakly_canonical(*found), fs::weakly_canonical(home + "/" + *c.expected));
}

// The case names become test name suffixes, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Ini, FirefoxProfiles, testing::ValuesIn(Cases()),
    [](const testing::TestParamInfo<ProfileCase>& param) { return std::string(param.param.name); });

TEST(FirefoxProfileChoice, AFolderGivesItsPlacesAndAFileIsItself)
{
    // The folder is empty, so both answers come from the path alone, without a places.sqlite on
    // disk.
    const std::string folder = FreshFolder("chosen");
    EXPECT_EQ(PlacesDatabaseOf(folder), folder + "/places.sqlite");
    EXPECT_EQ(PlacesDatabaseOf(folder + "/places.sqlite"), folder + "/places.sqlite");
}

}  // namespace
