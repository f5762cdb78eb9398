#include <Directory.h>
#include <Path.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Beneath.h"
#include "ChildProcess.h"
#include "ScratchTree.h"

using namespace gftest;

namespace {

class DirectoryTest : public ScratchTree { };

std::vector<std::string> ReaddirOrder(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

std::vector<std::string> ListedNames(BDirectory* dir)
{
    std::vector<std::string> names;
    BEntry entry;
    status_t status;
    while ((status = dir->GetNextEntry(&entry)) == B_OK) {
        char name[B_FILE_NAME_LENGTH];
        EXPECT_EQ(entry.GetName(name), B_OK);
        names.push_back(name);
    }
    EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
    return names;
}

}  // namespace

TEST_F(DirectoryTest, ListsInTheOrderOfTheNamesWithoutDotEntries)
{
    MakeDir("list");
    // Enough names that a hash-ordered folder shows an order of its own.
    std::vector<int> numbers;
    for (int i = 0; i < 60; i++) {
        numbers.push_back(i * 7919 % 1000);
        MakeFile("list/" + std::to_string(numbers.back()), "");
    }
    MakeDir("list/.hidden");
    MakeLink("list/link", "nowhere");

    BDirectory dir(At("list").c_str());
    ASSERT_EQ(dir.InitCheck(), B_OK);
    ASSERT_EQ(ReaddirOrder(At("list")).size(), 62u);
    // Punctuation before digits, digits before letters, numbers by their value.
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> expected { ".hidden" };
    for (int number : numbers)
        expected.push_back(std::to_string(number));
    expected.push_back("link");
    EXPECT_EQ(ListedNames(&dir), expected);
    // The end stays the end.
    BEntry entry;
    EXPECT_EQ(dir.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(dir.CountEntries(), 62);

    ASSERT_EQ(dir.Rewind(), B_OK);
    ASSERT_EQ(dir.GetNextEntry(&entry), B_OK);
    EXPECT_STREQ(entry.Path(), At("list/.hidden").c_str());

    // An entry comes back with its folder's real path, not the link's.
    MakeLink("listlink", "list");
    BDirectory viaLink(At("listlink").c_str());
    ASSERT_EQ(viaLink.GetNextEntry(&entry), B_OK);
    EXPECT_STREQ(entry.Path(), At("list/.hidden").c_str());
}

// The whole listing at once: the names GetNextEntry() hands out, in its
// order, each with the type lstat tells (or none, where the file system
// keeps none), read in several pieces when the names are many and long.
TEST_F(DirectoryTest, ListNamesGivesEveryNameInOrderWithItsType)
{
    MakeDir("all");
    for (int i = 0; i < 400; i++)
        MakeFile("all/" + std::to_string(i) + std::string(200, 'n'), "");
    MakeDir("all/folder");
    MakeLink("all/link", "nowhere");
    ASSERT_EQ(mkfifo(At("all/fifo").c_str(), 0644), 0);

    BDirectory dir(At("all").c_str());
    ASSERT_EQ(dir.InitCheck(), B_OK);
    BEntry first;
    ASSERT_EQ(dir.GetNextEntry(&first), B_OK);

    std::vector<std::string> names;
    std::vector<unsigned char> types;
    ASSERT_EQ(dir.ListNames(&names, &types), B_OK);
    ASSERT_EQ(names.size(), 403u);
    ASSERT_EQ(types.size(), names.size());
    BDirectory again(At("all").c_str());
    EXPECT_EQ(names, ListedNames(&again));
    for (size_t i = 0; i < names.size(); i++) {
        struct stat st;
        ASSERT_EQ(lstat(At("all/" + names[i]).c_str(), &st), 0) << names[i];
        if (types[i] != DT_UNKNOWN) {
            EXPECT_EQ(DTTOIF(types[i]), st.st_mode & S_IFMT) << names[i];
        }
    }
    // GetNextEntry() goes on where it was.
    BEntry second;
    ASSERT_EQ(dir.GetNextEntry(&second), B_OK);
    EXPECT_EQ(std::string(second.Path()), At("all/" + names[1]));
}

// As a file manager lists them: case folded, numbers by their value, accents
// after the bare letter; names that collate alike (only their case, the same
// text composed or not, leading zeros, bytes that are not UTF-8) in the order
// of their bytes. The same whatever order the file system keeps.
TEST_F(DirectoryTest, NamesAreInNaturalOrderAndTheSameOnEveryCopy)
{
    struct Case {
        const char* what;
        std::vector<std::string> expected;
    } cases[] = {
        { "case and numbers", { "a", "B", "x (2)", "x (10)" } },
        { "numbers",
            { "Suggested Sites", "Suggested Sites (2)", "suggested sites (3)",
                "Suggested Sites (10)", "Suggested Sites (19)" } },
        { "case", { "A", "a", "B", "b", "E", "e" } },
        // Decomposed "e\u0301" and precomposed U+00E9 are one text.
        { "accents", { "e", "e\xcc\x81", "\xc3\xa9", "\xc3\xa9t\xc3\xa9", "\xc3\x89tude", "f" } },
        { "zeros", { "x 1", "x 02", "x 2", "x 010", "x 10" } },
        { "punctuation", { "(26)", "(37)", "~", "0", "a" } },
        // Invalid sequences collate as U+FFFD, after every letter.
        { "not utf-8", { "a", "a\xfe", "a\xff", "b", "\xc3", "\xff" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* copy : { "one", "two" }) {
            const std::string folder = std::string(c.what) + "-" + copy;
            MakeDir(folder);
            // The second copy is made in the opposite order.
            const size_t n = c.expected.size();
            for (size_t i = 0; i < n; i++)
                MakeFile(folder + "/" + c.expected[copy[0] == 'o' ? i : n - 1 - i], "");
            BDirectory dir(At(folder).c_str());
            EXPECT_EQ(ListedNames(&dir), c.expected) << copy;
        }
    }
}

TEST_F(DirectoryTest, TraversingListingGivesTargets)
{
    MakeDir("d");
    MakeDir("sub");
    MakeFile("t", "");
    MakeLink("d/file", "../t");
    MakeLink("d/folder", "../sub");
    BDirectory dir(At("d").c_str());
    std::vector<std::string> targets;
    BEntry entry;
    while (dir.GetNextEntry(&entry, true) == B_OK && targets.size() < 3)
        targets.push_back(entry.Path());
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string> { At("sub"), At("t") }));
}

TEST_F(DirectoryTest, SetToNeedsAReadableFolder)
{
    MakeFile("f", "");
    EXPECT_EQ(BDirectory(At("f").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
    EXPECT_EQ(BDirectory(At("missing").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BDirectory().InitCheck(), B_NO_INIT);
    BEntry entry;
    EXPECT_EQ(BDirectory().GetNextEntry(&entry), B_NO_INIT);

    MakeDir("real");
    MakeLink("link", "real");
    BEntry linkEntry(At("link").c_str());
    BDirectory fromEntry(&linkEntry);
    ASSERT_EQ(fromEntry.InitCheck(), B_OK);
    MakeFile("real/x", "");
    ASSERT_EQ(fromEntry.GetNextEntry(&entry), B_OK);
    EXPECT_STREQ(entry.Path(), At("real/x").c_str());
}

TEST_F(DirectoryTest, GetStatForDoesNotFollowLinks)
{
    MakeDir("d");
    MakeFile("d/file", "1234");
    MakeLink("d/link", "file");
    BDirectory dir(At("d").c_str());
    struct stat st;
    ASSERT_EQ(dir.GetStatFor("link", &st), B_OK);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(dir.GetStatFor(At("d/link").c_str(), &st), B_OK);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(dir.GetStatFor("file", &st), B_OK);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 4);
    EXPECT_EQ(dir.GetStatFor("missing", &st), B_ENTRY_NOT_FOUND);

    BDirectory unset;
    EXPECT_EQ(unset.GetStatFor(At("d/link").c_str(), &st), B_OK);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(unset.GetStatFor("link", &st), B_NO_INIT);
}

TEST_F(DirectoryTest, CreateDirectoryRefusesEveryExistingName)
{
    MakeDir("dir");
    MakeFile("file", "keep");
    MakeLink("dangling", "nowhere");
    BDirectory unset;  // the handlers create with full paths on a folder they never set
    struct Case {
        const char* name;
        status_t status;
    } cases[] = {
        { "new", B_OK },
        { "dir", B_FILE_EXISTS },
        { "file", B_FILE_EXISTS },
        { "dangling", B_FILE_EXISTS },
        { "missing/new", B_ENTRY_NOT_FOUND },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unset.CreateDirectory(At(c.name).c_str(), nullptr), c.status);
    }
    EXPECT_TRUE(BEntry(At("new").c_str()).IsDirectory());
    EXPECT_EQ(Content("file"), "keep");
    EXPECT_TRUE(BEntry(At("dangling").c_str()).IsSymLink());

    BDirectory dir(At("dir").c_str());
    BDirectory created;
    ASSERT_EQ(dir.CreateDirectory("sub", &created), B_OK);
    EXPECT_EQ(created.InitCheck(), B_OK);
    EXPECT_EQ(created.CreateDirectory("deeper", nullptr), B_OK);
    EXPECT_TRUE(BEntry(At("dir/sub/deeper").c_str()).IsDirectory());
    EXPECT_EQ(unset.CreateDirectory("relative", nullptr), B_NO_INIT);
}

TEST_F(DirectoryTest, CreateFileReusesWithoutErasing)
{
    MakeFile("old", "earlier data");
    MakeDir("folder");
    BDirectory unset;

    BFile file;
    ASSERT_EQ(unset.CreateFile(At("old").c_str(), &file, false), B_OK);
    EXPECT_TRUE(file.IsReadable());
    EXPECT_TRUE(file.IsWritable());
    char buffer[32] = {};
    EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 12);
    EXPECT_STREQ(buffer, "earlier data");
    file.Unset();
    EXPECT_EQ(Content("old"), "earlier data");
    // Without a BFile to receive it the file is created or reused just the same.
    EXPECT_EQ(unset.CreateFile(At("old").c_str(), nullptr, false), B_OK);
    EXPECT_EQ(Content("old"), "earlier data");

    EXPECT_EQ(unset.CreateFile(At("old").c_str(), &file, true), B_FILE_EXISTS);
    EXPECT_EQ(file.InitCheck(), B_FILE_EXISTS);
    EXPECT_EQ(Content("old"), "earlier data");

    EXPECT_EQ(unset.CreateFile(At("folder").c_str(), &file, false), B_IS_A_DIRECTORY);
    EXPECT_EQ(unset.CreateFile(At("missing/x").c_str(), &file, false), B_ENTRY_NOT_FOUND);

    BDirectory dir(At("folder").c_str());
    ASSERT_EQ(dir.CreateFile("new", &file, true), B_OK);
    EXPECT_EQ(file.Write("abc", 3), 3);
    file.Unset();
    EXPECT_EQ(Content("folder/new"), "abc");
}

TEST_F(DirectoryTest, CreateSymLink)
{
    BDirectory dir(Root().c_str());
    ASSERT_EQ(dir.CreateSymLink("l", "target"), B_OK);
    EXPECT_TRUE(BEntry(At("l").c_str()).IsSymLink());
    EXPECT_EQ(dir.CreateSymLink("l", "other"), B_FILE_EXISTS);
}

namespace {

// Walks the tree below dir as the import walk does: one BDirectory per level,
// alive while its subfolders are walked. Returns the depth reached.
int WalkDepth(BDirectory* dir)
{
    int deepest = 0;
    BEntry entry;
    status_t status;
    while ((status = dir->GetNextEntry(&entry)) == B_OK) {
        if (!entry.IsDirectory())
            continue;
        char name[B_FILE_NAME_LENGTH];
        entry.GetName(name);
        BDirectory sub(dir, name);
        if (sub.InitCheck() != B_OK) {
            ADD_FAILURE() << entry.Path() << ": " << strerror(sub.InitCheck());
            return -1;
        }
        int depth = WalkDepth(&sub);
        if (depth < 0)
            return -1;
        deepest = std::max(deepest, depth + 1);
    }
    if (status != B_ENTRY_NOT_FOUND) {
        ADD_FAILURE() << "listing failed: " << strerror(status);
        return -1;
    }
    return deepest;
}

}  // namespace

// Each level holds the one descriptor that its subfolders are opened
// through, and no more: a thousand levels fit a limit a little above that.
TEST_F(DirectoryTest, ThousandLevelsWalkWithOneDescriptorPerLevel)
{
    constexpr int kLevels = 1000;
    std::string path = Root();
    BDirectory unset;
    for (int i = 0; i < kLevels; i++) {
        path += "/d";
        ASSERT_EQ(unset.CreateDirectory(path.c_str(), nullptr), B_OK) << i;
    }
    int result = run_in_child(
        [&] {
            struct rlimit limit = { kLevels + 64, kLevels + 64 };
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                return 3;
            BDirectory top(Root().c_str());
            return WalkDepth(&top) == kLevels ? 0 : 1;
        },
        60);
    EXPECT_EQ(result, 0) << "a 1000-level walk ran out of descriptors or lost its way";
}

// Below a folder nothing is reached through a link or out of it, by openat2
// and by the per-component fallback alike.
TEST_F(DirectoryTest, OpeningBelowAFolderNeverFollowsALinkNorLeavesIt)
{
    for (const char* folder : { "top", "top/a", "top/a/b" })
        MakeDir(folder);
    MakeFile("top/a/b/file", "x");
    MakeDir("outside");
    MakeFile("outside/file", "o");
    MakeLink("top/a/up", "../..");
    MakeLink("top/a/out", "../../outside");
    MakeLink("top/a/filelink", "b/file");
    const struct {
        const char* relative;
        bool opens;
    } cases[] = {
        { "a/b/file", true },
        { "a//b/./file", true },
        { "a/b/", true },
        { "a/out/file", false },
        { "a/up/outside/file", false },
        { "a/filelink", false },
        { "a/out", false },
        { "../outside/file", false },
        { "a/b/../../..", false },
        { "/etc/hostname", false },
        { "missing", false },
    };
    const int top = open(At("top").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(top, 0);
    for (const auto& c : cases) {
        for (bool fallback : { false, true }) {
            const int fd = fallback ? storage_fd::OpenBeneathByComponents(top, c.relative, O_RDONLY)
                                    : storage_fd::OpenBeneath(top, c.relative, O_RDONLY);
            EXPECT_EQ(fd >= 0, c.opens) << c.relative << (fallback ? " (per component)" : "");
            if (fd >= 0)
                close(fd);
        }
    }
    close(top);
}
