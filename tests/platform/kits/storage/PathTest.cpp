/*
 * Checks how BPath builds, normalises, extends, climbs and compares paths, mostly through tables
 * of inputs with the expected status and text. Table paths write the scratch root as @, and Expand
 * or Text puts the real root in before the call or comparison. The later cases go beyond PATH_MAX,
 * first with text alone and then with a real folder chain, to separate what BPath holds from what
 * the file system accepts. That chain can only be made and removed step by step through folder
 * descriptors.
 */
#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include <climits>
#include <deque>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "ScratchTree.h"

using namespace gftest;

namespace {

// Test trees are named with "@" for the scratch root.
std::string Expand(const char* text, const std::string& root)
{
    // Null gives an empty string here; callers that must pass a null on use Text. With root
    // /tmp/r, "@/a" becomes "/tmp/r/a".
    if (text == nullptr)
        return {};
    std::string out;
    for (const char* c = text; *c != '\0'; c++) {
        if (*c == '@')
            out += root;
        else
            out += *c;
    }
    return out;
}

// Root of this test tree: a/b, a/f (file), la -> a.
class PathTest : public ScratchTree {
protected:
    void SetUp() override
    {
        ScratchTree::SetUp();
        MakeDir("a");
        MakeDir("a/b");
        MakeFile("a/f", "");
        MakeLink("la", "a");
    }

    // Holds the expanded text alive for a call that wants a const char*.
    const char* Text(const char* pattern)
    {
        // Null stays null, so the tables can test a null path as well as an empty one.
        if (pattern == nullptr)
            return nullptr;
        fTexts.push_back(Expand(pattern, Root()));
        return fTexts.back().c_str();
    }

    std::deque<std::string> fTexts;  // stable addresses as it grows
};

// One SetTo call and its outcome. An @ is replaced in path and expected only; leaf is passed on as
// written.
struct SetToCase {
    const char* path;
    const char* leaf;
    bool normalize;
    status_t status;
    const char* expected;  // when status is B_OK
};

}  // namespace

TEST_F(PathTest, SetToTable)
{
    const SetToCase cases[] = {
        // Without normalising the text stays as given, less trailing slashes.
        { "@/a", nullptr, false, B_OK, "@/a" },
        { "@/a///", nullptr, false, B_OK, "@/a" },
        { "/", nullptr, false, B_OK, "/" },
        { "//", nullptr, false, B_OK, "/" },
        { "@//a/./b/../c", nullptr, false, B_OK, "@//a/./b/../c" },
        { "@/a", "b/c/", false, B_OK, "@/a/b/c" },
        { "@/a/", "b", false, B_OK, "@/a/b" },
        { "/", "etc", false, B_OK, "/etc" },
        { "@/a", "", false, B_OK, "@/a" },
        { "@/missing/x", nullptr, false, B_OK, "@/missing/x" },
        { "@/la", "b", false, B_OK, "@/la/b" },
        { "@/a", "/abs", false, B_BAD_VALUE, nullptr },
        { "", nullptr, false, B_BAD_VALUE, nullptr },
        { nullptr, nullptr, false, B_BAD_VALUE, nullptr },
        // Normalising resolves ".", "..", "//" and links in the folder part only.
        { "@/a/./b/../b//", nullptr, true, B_OK, "@/a/b" },
        { "@//a", "b", true, B_OK, "@/a/b" },
        { "@/la", "b", true, B_OK, "@/a/b" },
        { "@/la", nullptr, true, B_OK, "@/la" },
        { "@/a", "..", true, B_OK, "@" },
        { "@/la/b/.", nullptr, true, B_OK, "@/a/b" },
        { "@/a", "new", true, B_OK, "@/a/new" },
        { "/..", nullptr, true, B_OK, "/" },
        { "/", nullptr, true, B_OK, "/" },
        { "@/missing/x", nullptr, true, B_ENTRY_NOT_FOUND, nullptr },
        { "@/a/f/x", nullptr, true, B_NOT_A_DIRECTORY, nullptr },
    };
    for (const SetToCase& c : cases) {
        SCOPED_TRACE(std::string(c.path ? c.path : "(null)") + " + " + (c.leaf ? c.leaf : "(null)")
            + (c.normalize ? " normalised" : ""));
        BPath path;
        EXPECT_EQ(path.SetTo(Text(c.path), c.leaf, c.normalize), c.status);
        EXPECT_EQ(path.InitCheck(), c.status);
        if (c.status == B_OK) {
            ASSERT_NE(path.Path(), nullptr);
            EXPECT_EQ(std::string(path.Path()), Expand(c.expected, Root()));
            // The constructor takes the same road.
            EXPECT_EQ(BPath(Text(c.path), c.leaf, c.normalize), path);
        } else {
            // After a failure both getters answer null, so no part of the rejected text can be
            // read back.
            EXPECT_EQ(path.Path(), nullptr);
            EXPECT_EQ(path.Leaf(), nullptr);
        }
    }
}

TEST_F(PathTest, RelativePathsStartAtTheCurrentDirectory)
{
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    // The current directory belongs to the whole process. The results are therefore only gathered
    // here, with refStatus stored and not asserted, so that a failed check cannot leave the test
    // before the old directory is back.
    ASSERT_EQ(chdir(At("a").c_str()), 0);
    BPath plain("b/../x");
    BPath normalised("b/../x", nullptr, true);
    entry_ref ref;
    status_t refStatus = get_ref_for_path("b/./y", &ref);
    ASSERT_EQ(chdir(previous), 0);

    // The directory was joined on when the path was set, so the text still starts with a after the
    // change back. Without normalising, "b/.." stays in it.
    EXPECT_STREQ(plain.Path(), At("a/b/../x").c_str());
    EXPECT_STREQ(normalised.Path(), At("a/x").c_str());
    ASSERT_EQ(refStatus, B_OK);
    EXPECT_STREQ(ref.path(), At("a/b/y").c_str());
    EXPECT_STREQ(ref.name, "y");
}

TEST_F(PathTest, NeverSetIsNoInitAndUnsetReturnsThere)
{
    BPath path;
    EXPECT_EQ(path.InitCheck(), B_NO_INIT);
    EXPECT_EQ(path.Path(), nullptr);
    EXPECT_EQ(BPath(path).InitCheck(), B_NO_INIT);
    BPath parent;
    EXPECT_EQ(path.GetParent(&parent), B_NO_INIT);
    // Appending to a path that was never set is refused, and the refusal leaves the state at
    // B_NO_INIT and not at an error of its own.
    EXPECT_EQ(path.Append("x"), B_NO_INIT);
    EXPECT_EQ(path.InitCheck(), B_NO_INIT);
    EXPECT_TRUE(path == static_cast<const char*>(nullptr));

    // A failed set is an error, not "never set": the step driver tells them apart.
    path.SetTo("");
    EXPECT_EQ(path.InitCheck(), B_BAD_VALUE);
    path.SetTo("/x");
    path.Unset();
    EXPECT_EQ(path.InitCheck(), B_NO_INIT);
}

TEST_F(PathTest, AppendTable)
{
    struct AppendCase {
        const char* leaf;
        bool normalize;
        status_t status;
        const char* expected;
    } cases[] = {
        { "b", false, B_OK, "@/a/b" },
        { "b/c//", false, B_OK, "@/a/b/c" },
        { "..", false, B_OK, "@/a/.." },
        { "", false, B_OK, "@/a" },
        { nullptr, false, B_OK, "@/a" },
        { "..", true, B_OK, "@" },
        { "/x", false, B_BAD_VALUE, nullptr },
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.leaf ? c.leaf : "(null)");
        // Each case needs a new path, because Append changes it in place and a refused leaf such
        // as "/x" even clears it. An empty or null leaf succeeds and changes nothing.
        BPath path(At("a").c_str());
        EXPECT_EQ(path.Append(c.leaf, c.normalize), c.status);
        if (c.status == B_OK)
            EXPECT_EQ(std::string(path.Path()), Expand(c.expected, Root()));
        else
            EXPECT_EQ(path.Path(), nullptr);
    }
}

// Both answers come from the text, without looking at the disk. The slashes before the leaf go
// with it, so "/a//b" has the parent "/a", while "/" has an empty leaf and no parent.
TEST_F(PathTest, ParentAndLeafTable)
{
    struct ParentCase {
        const char* path;
        const char* leaf;
        status_t status;
        const char* parent;
    } cases[] = {
        { "@/a/b", "b", B_OK, "@/a" },
        { "/a", "a", B_OK, "/" },
        { "/a//b", "b", B_OK, "/a" },
        { "@/a/b/..", "..", B_OK, "@/a/b" },  // from the text alone
        { "/", "", B_ENTRY_NOT_FOUND, nullptr },
    };
    for (const ParentCase& c : cases) {
        SCOPED_TRACE(c.path);
        BPath path(Text(c.path));
        EXPECT_STREQ(path.Leaf(), c.leaf);
        BPath parent;
        EXPECT_EQ(path.GetParent(&parent), c.status);
        // In place, as the export walk climbs: the same answer, or left alone on failure.
        BPath self(path);
        // Source and result are the same object, so the parent must be worked out before the old
        // text is overwritten. On failure the path keeps its value, unlike after a failed Append.
        EXPECT_EQ(self.GetParent(&self), c.status);
        if (c.status == B_OK) {
            EXPECT_EQ(std::string(parent.Path()), Expand(c.parent, Root()));
            EXPECT_EQ(self, parent);
        } else {
            EXPECT_EQ(self, path);
        }
    }
}

TEST_F(PathTest, ComparesWholeText)
{
    BPath a(At("a").c_str());
    EXPECT_TRUE(a == At("a").c_str());
    EXPECT_FALSE(a == At("a/b").c_str());
    EXPECT_TRUE(a != BPath(At("a/").c_str(), "b"));
    EXPECT_FALSE(a == BPath());
    BPath assigned;
    assigned = a;
    EXPECT_EQ(assigned, a);
}

// Paths longer than the system's limit are held whole; only the file system refuses them.
TEST_F(PathTest, LongPathsAreHeldWhole)
{
    // 200 characters fit the usual 255-byte limit for one name, so only the total length is out of
    // bounds.
    const std::string component(200, 'n');
    std::string text = Root();
    // Each round adds 201 characters. With a PATH_MAX of 4096 the loop ends just above 8192.
    while (text.size() <= 2 * PATH_MAX)
        text += "/" + component;

    BPath path(text.c_str());
    ASSERT_EQ(path.InitCheck(), B_OK);
    EXPECT_EQ(std::string(path.Path()), text);
    EXPECT_EQ(std::string(path.Leaf()), component);
    ASSERT_EQ(path.Append("leaf"), B_OK);
    EXPECT_EQ(std::string(path.Path()), text + "/leaf");
    // Taking the parent in place undoes the Append, which shows that nothing was cut off at either
    // step.
    ASSERT_EQ(path.GetParent(&path), B_OK);
    EXPECT_EQ(std::string(path.Path()), text);

    // Two long paths that differ only at the end are different.
    EXPECT_FALSE(BPath(text.c_str(), "x") == BPath(text.c_str(), "y"));

    // Normalising looks at the folders, which are not there.
    EXPECT_EQ(BPath(text.c_str(), nullptr, true).InitCheck(), B_ENTRY_NOT_FOUND);
    // Here one name alone is too long: 300 characters against the usual limit of 255.
    const std::string longLeaf(300, 'x');
    EXPECT_EQ(BEntry(At(longLeaf).c_str()).InitCheck(), B_NAME_TOO_LONG);
}

namespace {

// Creates root/<component>/<component>/... until even the folder part of the
// path is longer than PATH_MAX, one level at a time relative to the last, as
// only that works.
std::string MakeTreeDeeperThanPathMax(const std::string& root, const std::string& component)
{
    std::string text = root;
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    // The extra component.size() + 1 covers the last "/" and name. With a PATH_MAX of 4096 and
    // 200-character names, the loop ends above 4297, so the text without its last component is
    // still longer than 4096.
    while (fd >= 0 && text.size() <= PATH_MAX + component.size() + 1) {
        if (mkdirat(fd, component.c_str(), 0755) != 0)
            break;
        // The new folder is opened through its parent's descriptor, so the parent may be closed
        // only afterwards. If the open fails, fd becomes negative and the loop ends.
        int next = openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        text += "/" + component;
    }
    // Still open when the length was reached or mkdirat failed; after a failed openat there is
    // nothing to close.
    if (fd >= 0)
        close(fd);
    return text;
}

// Removes what MakeTreeDeeperThanPathMax made, deepest first.
void RemoveChain(int parentFd, const std::string& component)
{
    // Each level keeps its descriptor open while the levels below are removed, some twenty at once
    // for this chain. The recursion ends where no further component can be opened.
    int fd = openat(parentFd, component.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        RemoveChain(fd, component);
        close(fd);
    }
    // AT_REMOVEDIR removes only an empty folder, so this must come after the recursive call. At
    // the deepest level there is nothing to remove and the error is ignored.
    unlinkat(parentFd, component.c_str(), AT_REMOVEDIR);
}

}  // namespace

TEST_F(PathTest, TreesDeeperThanPathMaxAreRefusedWithTheSystemsError)
{
    const std::string component(200, 'n');
    const std::string text = MakeTreeDeeperThanPathMax(Root(), component);
    // A chain that stopped short, for example on a full disk, would make the checks below
    // meaningless.
    ASSERT_GT(text.size(), static_cast<size_t>(PATH_MAX));

    // These folders exist, so the length is what fails. In the case above they were missing, and
    // the answer was B_ENTRY_NOT_FOUND.
    EXPECT_EQ(BPath(text.c_str(), nullptr, true).InitCheck(), B_NAME_TOO_LONG);
    // Without normalising the file system is not asked, so the same text is accepted.
    EXPECT_EQ(BPath(text.c_str(), nullptr, false).InitCheck(), B_OK);
    EXPECT_EQ(BEntry(text.c_str()).InitCheck(), B_NAME_TOO_LONG);
    EXPECT_EQ(BDirectory(text.c_str()).InitCheck(), B_NAME_TOO_LONG);
    EXPECT_EQ(BDirectory().CreateDirectory((text + "/x").c_str(), nullptr), B_NAME_TOO_LONG);

    // The removal starts from the root's descriptor and uses one name at a time, as the system
    // would refuse the full path here too.
    int rootFd = open(Root().c_str(), O_RDONLY | O_DIRECTORY);
    RemoveChain(rootFd, component);
    close(rootFd);
}
