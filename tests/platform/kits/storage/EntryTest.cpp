#include <Entry.h>
#include <Path.h>

#include <cstring>
#include <string>

#include "ScratchTree.h"

using namespace gftest;

namespace {

// t (file), a/ (folder), sub/, and links: chain1 -> chain2 -> t, dangling ->
// nowhere, loopa <-> loopb, sub/up -> ../t, abs -> <root>/t, dirlink -> a,
// viadir -> dirlink/../t (".." after a link is taken from the link's target).
class EntryTest : public ScratchTree {
protected:
    void SetUp() override
    {
        ScratchTree::SetUp();
        MakeFile("t", "target");
        MakeDir("a");
        MakeDir("a/inner");
        MakeDir("sub");
        MakeLink("chain1", "chain2");
        MakeLink("chain2", "t");
        MakeLink("dangling", "nowhere");
        MakeLink("loopa", "loopb");
        MakeLink("loopb", "loopa");
        MakeLink("sub/up", "../t");
        MakeLink("abs", At("t"));
        MakeLink("dirlink", "a/inner");
        MakeLink("viadir", "dirlink/../../t");
    }
};

}  // namespace

TEST_F(EntryTest, LinksWithAndWithoutTraversal)
{
    struct LinkCase {
        const char* name;
        status_t traversed;
        const char* target;  // relative to the root, when traversed is B_OK
        bool targetIsDirectory;
    } cases[] = {
        { "chain1", B_OK, "t", false },
        { "sub/up", B_OK, "t", false },
        { "abs", B_OK, "t", false },
        { "dirlink", B_OK, "a/inner", true },
        { "viadir", B_OK, "t", false },
        { "dangling", B_ENTRY_NOT_FOUND, nullptr, false },
        { "loopa", B_LINK_LIMIT, nullptr, false },
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Not traversed: the link itself, whatever it points at.
        BEntry link(At(c.name).c_str(), false);
        ASSERT_EQ(link.InitCheck(), B_OK);
        EXPECT_TRUE(link.Exists());
        EXPECT_TRUE(link.IsSymLink());
        EXPECT_STREQ(link.Path(), At(c.name).c_str());
        struct stat st;
        ASSERT_EQ(link.GetStat(&st), B_OK);
        EXPECT_TRUE(S_ISLNK(st.st_mode));

        BEntry target(At(c.name).c_str(), true);
        EXPECT_EQ(target.InitCheck(), c.traversed);
        if (c.traversed != B_OK) {
            EXPECT_FALSE(target.Exists());
            continue;
        }
        EXPECT_STREQ(target.Path(), At(c.target).c_str());
        EXPECT_FALSE(target.IsSymLink());
        EXPECT_EQ(target.IsDirectory(), c.targetIsDirectory);
        EXPECT_EQ(target.IsFile(), !c.targetIsDirectory);
        ASSERT_EQ(target.GetStat(&st), B_OK);
        EXPECT_FALSE(S_ISLNK(st.st_mode));
        // Re-setting an entry in place, as the import walk does with one object.
        EXPECT_EQ(link.SetTo(link.Path(), true), B_OK);
        EXPECT_EQ(link, target);
    }
}

TEST_F(EntryTest, NamesNotYetCreatedAndMissingFolders)
{
    BEntry fresh(At("a/new").c_str());
    EXPECT_EQ(fresh.InitCheck(), B_OK);
    EXPECT_FALSE(fresh.Exists());
    EXPECT_FALSE(fresh.IsFile());
    BPath path;
    ASSERT_EQ(fresh.GetPath(&path), B_OK);
    EXPECT_STREQ(path.Path(), At("a/new").c_str());
    struct stat st;
    EXPECT_EQ(fresh.GetStat(&st), B_ENTRY_NOT_FOUND);

    // The folder part is resolved, so a name reached through a link has one path.
    EXPECT_STREQ(BEntry(At("dirlink/../new").c_str()).Path(), At("a/new").c_str());

    EXPECT_EQ(BEntry(At("missing/new").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BEntry(At("missing/new").c_str(), true).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BEntry(At("t/x").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
    EXPECT_EQ(BEntry().InitCheck(), B_NO_INIT);
    EXPECT_EQ(BEntry("").InitCheck(), B_BAD_VALUE);

    // A failed SetTo leaves nothing of the earlier entry.
    BEntry entry(At("t").c_str());
    EXPECT_EQ(entry.SetTo(At("dangling").c_str(), true), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(entry.Path(), nullptr);
    EXPECT_EQ(entry.GetPath(&path), B_ENTRY_NOT_FOUND);
}

TEST_F(EntryTest, NameParentAndRef)
{
    BEntry entry(At("a/inner").c_str());
    char name[B_FILE_NAME_LENGTH];
    std::memset(name, 'x', sizeof(name));
    ASSERT_EQ(entry.GetName(name), B_OK);
    EXPECT_STREQ(name, "inner");

    BEntry parent;
    ASSERT_EQ(entry.GetParent(&parent), B_OK);
    EXPECT_STREQ(parent.Path(), At("a").c_str());
    ASSERT_EQ(entry.GetParent(&entry), B_OK);
    EXPECT_EQ(entry, parent);
    BEntry root("/");
    EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);

    entry_ref ref;
    ASSERT_EQ(entry.GetRef(&ref), B_OK);
    EXPECT_STREQ(ref.path(), At("a").c_str());
    EXPECT_STREQ(ref.name, "a");
    entry_ref copy = ref;
    EXPECT_EQ(copy, ref);
    EXPECT_STREQ(copy.name, "a");
    EXPECT_NE(copy.name, ref.name);  // its own text, not the original's
    EXPECT_NE(copy, entry_ref());
    EXPECT_EQ(entry_ref(), entry_ref());

    BEntry fromRef(&ref);
    EXPECT_EQ(fromRef, entry);
    EXPECT_STREQ(BPath(&ref).Path(), At("a").c_str());
    EXPECT_STREQ(BPath(&fromRef).Path(), At("a").c_str());

    entry_ref viaLink;
    ASSERT_EQ(get_ref_for_path(At("dirlink/x").c_str(), &viaLink), B_OK);
    EXPECT_STREQ(viaLink.path(), At("a/inner/x").c_str());
    EXPECT_EQ(get_ref_for_path(At("missing/x").c_str(), &viaLink), B_ENTRY_NOT_FOUND);
}
