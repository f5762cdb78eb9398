#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PendingNames.h>

namespace {

TEST(PendingNames, AFolderMeetsBookmarksOnlyWhereOneBaseMayBeginTheOther)
{
    const struct {
        std::vector<std::string> bookmarks;
        std::string folder;
        bool meets;
    } cases[] = {
        { {}, "News", false },
        { { "Bookmark 0", "Bookmark 1000", "Bookmark 2000" }, "Folder 2", false },
        { { "News 1", "News (2)" }, "News", true },  // the folder's base begins theirs
        { { "News" }, "News 1", true },              // and the other way round
        { { "News" }, "News", true },
        { { "Newsletter" }, "News", true },  // no name shared, but counted
        { { "News" }, "Newsletter", true },
        { { "News" }, "Nachrichten", false },
        { { "NEWS 1" }, "news", true },  // case does not part them
        { { "news" }, "News (2)", true },
        { { "Abc" }, "ABD", false },
        { { "w+" }, "w-", false },
        { { "Alpha", "Beta", "Gamma" }, "Be", true },
        { { "Alpha", "Beta", "Gamma" }, "Betamax", true },
        { { "Alpha", "Beta", "Gamma" }, "Delta", false },
        // Past the first byte that is not ASCII, anything may be alike.
        { { "Caf\xc3\xa9 A" }, "Caf\xc3\xa9 B", true },
        { { "\xe2\x84\xaa"
            "elvin" },
            "kelvin", true },  // U+212A folds to "k"
        { { "\xc3\x9c"
            "ber" },
            "Unter", true },
        { { "Caf\xc3\xa9" }, "Cab", false },  // they part before it
        // A FAT short name, and the hidden name of a bookmark in writing.
        { { "Bookmark 0" }, "BOOKMA~1.URL", true },
        { { "FOLDER~1" }, "Sports", true },
        { { "Bookmark" }, ".gleanfold-0123456789abcdef.tmp", true },
        { { ".profile" }, "Sports", false },
    };
    for (const auto& c : cases) {
        PendingNames pending;
        for (const std::string& name : c.bookmarks)
            pending.Add(name);
        EXPECT_EQ(pending.MayMeet(c.folder), c.meets)
            << "folder \"" << c.folder << "\" beside \""
            << (c.bookmarks.empty() ? "" : c.bookmarks[0]) << "\"...";
    }
}

TEST(PendingNames, ClearedNamesMeetNothing)
{
    PendingNames pending;
    pending.Add("News");
    pending.Add("A~1");
    ASSERT_TRUE(pending.MayMeet("News"));
    pending.Clear();
    EXPECT_TRUE(pending.Empty());
    EXPECT_FALSE(pending.MayMeet("News"));
    pending.Add("Sports");
    EXPECT_FALSE(pending.MayMeet("News")) << "the short-name mark went with the names";
}

// The names both folder stores give a clashing bookmark or folder.
std::vector<std::string> Candidates(const std::string& base, bool folder)
{
    std::vector<std::string> names;
    for (int index = 0; index < 4; index++) {
        names.push_back(index == 0 ? base : base + " " + std::to_string(index));
        const std::string copy = index == 0 ? base : base + " (" + std::to_string(index + 1) + ")";
        names.push_back(folder ? copy : copy + ".url");
    }
    for (std::string& name : names) {
        std::transform(name.begin(), name.end(), name.begin(),
            [](unsigned char byte) { return static_cast<char>(std::tolower(byte)); });
    }
    return names;
}

// Whenever the folder is let go ahead, no name either store may give it is
// one the bookmark may take, even on a file system that ignores case.
TEST(PendingNames, AFolderLetGoAheadSharesNoCandidateName)
{
    const std::string alphabet[] = { "a", "A", "b", " ", "1", "2", "(", ")", ".", "u", "r", "l" };
    std::mt19937 random(12);
    auto name = [&] {
        std::string text;
        const size_t length = 1 + random() % 6;
        for (size_t i = 0; i < length; i++)
            text += alphabet[random() % std::size(alphabet)];
        return text;
    };
    int letGo = 0;
    for (int round = 0; round < 20000; round++) {
        const std::string bookmark = name();
        const std::string folder = name();
        PendingNames pending;
        pending.Add(bookmark);
        if (pending.MayMeet(folder))
            continue;
        letGo++;
        const std::vector<std::string> ours = Candidates(folder, true);
        for (const std::string& taken : Candidates(bookmark, false)) {
            ASSERT_EQ(std::count(ours.begin(), ours.end(), taken), 0)
                << "bookmark \"" << bookmark << "\", folder \"" << folder << "\": " << taken;
        }
    }
    EXPECT_GT(letGo, 1000) << "hardly any folder was let go ahead";
}

}  // namespace
