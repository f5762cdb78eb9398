/*
 * Lays out real folders, files and links below the test's own directory, runs ImportDir() on them
 * and compares the handler's calls, the alerts and the state of directoryList. That list holds the
 * folders already entered, which keeps links from causing endless or repeated walks, while its
 * depth must be 0 again after each walk. The tests also separate failures that end only a
 * subfolder from those that make the whole walk return false.
 */
#include <cstring>
#include <sys/stat.h>

#include <Path.h>

#include <DirList.h>
#include <FolderWalks.h>

#include "EngineTest.h"
#include "WalkTestHandler.h"

using namespace gftest;

namespace {

class ImportWalk : public EngineTest {
protected:
    // Runs the import and returns its result. The walk works on the caller's BPath, so each use
    // also checks that the path is the same afterwards, whether the walk succeeded or failed.
    bool Walk(const std::string& source)
    {
        BPath path(source.c_str());
        const bool result = ImportDir(&path, &handler);
        EXPECT_STREQ(path.Path(), source.c_str()) << "the walk must leave its path unchanged";
        return result;
    }

    // The last member is null because an import has no Bookmark yet; in an export it holds the
    // record.
    WalkCall Call(const std::string& path, bool isDir, uint32 level)
    {
        return { path, isDir, level, nullptr };
    }

    // The assertion on the index leaves only this helper, not the calling test, but it keeps the
    // lines below from reading past the end.
    void ExpectInfo(size_t index, const std::string& text)
    {
        ASSERT_LT(index, fAlerts.seen.size());
        const ToldAlert& alert = fAlerts.seen[index];
        EXPECT_EQ(alert.kind, AlertKind::Info);
        EXPECT_EQ(alert.text, text);
    }

    WalkTestHandler handler;
};

TEST_F(ImportWalk, VisitsFoldersInPreOrderInNameOrder)
{
    const std::string s = At("S");
    make_dir(s + "/G");
    make_dir(s + "/E");
    write_file(s + "/a", "");
    write_file(s + "/b", "");
    write_file(s + "/G/c", "");
    ASSERT_EQ(mkfifo((s + "/pipe").c_str(), 0600), 0);

    std::vector<WalkCall> expected;
    // The expected order is taken from folder_names() and not from the order of creation. G's
    // entry c follows G's own call at once, before the next name in S, and has level 1.
    for (const std::string& name : folder_names(s)) {
        if (name == "pipe")
            continue;  // neither file nor folder: skipped without a word
        const bool isDir = name == "G" || name == "E";
        expected.push_back(Call(s + "/" + name, isDir, 0));
        if (name == "G")
            expected.push_back(Call(s + "/G/c", false, 1));
    }

    CapturedStdout out;
    EXPECT_TRUE(Walk(s));
    EXPECT_EQ(out.Take(), "");
    EXPECT_EQ(handler.calls, expected);
    EXPECT_TRUE(fAlerts.seen.empty());
    // The depth goes back to 0, while the list itself keeps the folders that were entered.
    EXPECT_EQ(directoryList->depth, 0u);
    EXPECT_EQ(directoryList->CountItems(), 3) << "S, G and E were entered";
}

TEST_F(ImportWalk, EmptyFolderGivesNoCall)
{
    make_dir(At("S"));
    EXPECT_TRUE(Walk(At("S")));
    EXPECT_TRUE(handler.calls.empty());
}

TEST_F(ImportWalk, LinkToAnAncestorIsReportedAndNotWalkedAgain)
{
    const std::string s = At("S");
    make_dir(s + "/G");
    write_file(s + "/G/c", "");
    // The link sits inside G and points to S, two folders up, so following it without a check
    // would never end.
    make_link(s, s + "/G/up");

    EXPECT_TRUE(Walk(s));
    // Inside G: the link's call with the target's path, then c, in name order.
    std::vector<WalkCall> expected { Call(s + "/G", true, 0) };
    for (const std::string& name : folder_names(s + "/G"))
        expected.push_back(name == "up" ? Call(s, true, 1) : Call(s + "/G/c", false, 1));
    EXPECT_EQ(handler.calls, expected);
    ASSERT_EQ(fAlerts.seen.size(), 1u);
    ExpectInfo(0, "Cyclic Link detected: " + s);
}

TEST_F(ImportWalk, SecondLinkToAFolderDoesNotWalkItAgain)
{
    const std::string s = At("S");
    make_dir(s + "/A");
    write_file(s + "/A/x", "");
    make_link(s + "/A", s + "/l1");
    make_link(s + "/A", s + "/l2");

    EXPECT_TRUE(Walk(s));
    size_t folderCalls = 0, insideCalls = 0;
    for (const WalkCall& call : handler.calls) {
        // A link is reported with its target's path, so the calls for A, l1 and l2 are all equal
        // and can only be counted.
        if (call == Call(s + "/A", true, 0))
            folderCalls++;
        else if (call == Call(s + "/A/x", false, 1))
            insideCalls++;
        else
            ADD_FAILURE() << "unexpected call " << call;
    }
    EXPECT_EQ(folderCalls, 3u) << "A, l1 and l2 each give the folder's call";
    EXPECT_EQ(insideCalls, 1u) << "the folder's entries are imported once";
    // Whichever of the three names comes first walks the folder, and the two others find it in the
    // list: three folder calls, one walk, two alerts.
    ASSERT_EQ(fAlerts.seen.size(), 2u);
    ExpectInfo(0, "Cyclic Link detected: " + s + "/A");
    ExpectInfo(1, "Cyclic Link detected: " + s + "/A");
}

TEST_F(ImportWalk, DanglingLinkIsReportedOnStandardOutputAndSkipped)
{
    const std::string s = At("S");
    make_dir(s);
    write_file(s + "/a", "");
    make_link(s + "/nowhere", s + "/dead");

    CapturedStdout out;
    EXPECT_TRUE(Walk(s));
    // A link without a target is only printed, with no alert and no handler call, and the walk
    // still succeeds.
    EXPECT_EQ(out.Take(), "Bad Link: " + s + "/dead\n");
    EXPECT_EQ(handler.calls, (std::vector<WalkCall> { Call(s + "/a", false, 0) }));
    EXPECT_TRUE(fAlerts.seen.empty());
}

TEST_F(ImportWalk, LinkToAFileImportsTheTarget)
{
    const std::string s = At("S");
    make_dir(s);
    write_file(At("outside"), "");
    make_link(At("outside"), s + "/link");

    EXPECT_TRUE(Walk(s));
    // The handler gets the target's path, even though it lies outside S.
    EXPECT_EQ(handler.calls, (std::vector<WalkCall> { Call(At("outside"), false, 0) }));
}

TEST_F(ImportWalk, FailingSubfolderEndsOnlyThatSubfolder)
{
    const std::string s = At("S");
    make_dir(s + "/G");
    write_file(s + "/G/c", "");
    for (const char* name : { "a1", "a2", "a3", "a4", "a5" })
        write_file(s + "/" + name, "");
    // The handler fails for this path, which ends G but not S. The five files spread around G make
    // it likely that some come after it in the order of the walk.
    handler.refused.insert(s + "/G/c");

    EXPECT_TRUE(Walk(s)) << "a failure inside a subfolder does not reach the caller";
    // Seven calls: a1 to a5, G, and c, which is counted although the handler refused it.
    EXPECT_EQ(handler.calls.size(), 7u) << "every entry of S, G's call and c's call";
    for (const WalkCall& call : handler.calls)
        EXPECT_EQ(call.level, call.path == s + "/G/c" ? 1u : 0u) << call;
    EXPECT_EQ(directoryList->depth, 0u);
}

// The same refusal as in the test above, but directly in the top folder, where there is no outer
// folder to absorb it: the caller gets false.
TEST_F(ImportWalk, RefusedEntryEndsTheTopFolderWithFalse)
{
    const std::string s = At("S");
    make_dir(s);
    write_file(s + "/a", "");
    handler.refused.insert(s + "/a");

    EXPECT_FALSE(Walk(s));
    EXPECT_TRUE(fAlerts.seen.empty()) << "the handler, not the walk, tells of its refusal";
    EXPECT_EQ(directoryList->depth, 0u);
}

TEST_F(ImportWalk, SourceThatIsNoFolderIsAnError)
{
    write_file(At("file"), "");
    // A missing last part gets as far as opening the directory, while a missing parent already
    // fails at the entry, hence the two different texts.
    const struct {
        std::string source;
        std::string text;
    } cases[] = {
        { At("file"), std::string("Could not get directory:\n") + strerror(ENOTDIR) },
        { At("missing"), std::string("Could not get directory:\n") + strerror(ENOENT) },
        { At("missing/deeper"), std::string("Could not get entry:\n") + strerror(ENOENT) },
    };
    for (const auto& c : cases) {
        // The cases share one fixture, and each must give exactly one alert of its own.
        fAlerts.seen.clear();
        EXPECT_FALSE(Walk(c.source)) << c.source;
        ASSERT_EQ(fAlerts.seen.size(), 1u) << c.source;
        EXPECT_EQ(fAlerts.seen[0].kind, AlertKind::Error);
        EXPECT_EQ(fAlerts.seen[0].text, c.text);
    }
    EXPECT_TRUE(handler.calls.empty());
}

// Sibling folders whose paths share their first 255 bytes are still two folders.
TEST_F(ImportWalk, FoldersWithLongPathsAreToldApart)
{
    const std::string s = At("S");
    // The length is spread over two names because a single name may have at most 255 bytes on
    // common file systems. The two paths differ only in their last byte, well past the 300th.
    const std::string deep = s + "/" + std::string(200, 'd') + "/" + std::string(120, 'e');
    ASSERT_GT(deep.size(), 300u);
    make_dir(deep + "A");
    make_dir(deep + "B");
    write_file(deep + "A/in-a", "");
    write_file(deep + "B/in-b", "");

    EXPECT_TRUE(Walk(s));
    // The text after << is evaluated only if the expectation fails, and then seen[0] exists.
    EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
    std::set<std::string> files;
    for (const WalkCall& call : handler.calls) {
        if (!call.isDir)
            files.insert(call.path);
    }
    EXPECT_EQ(files, (std::set<std::string> { deep + "A/in-a", deep + "B/in-b" }));
    EXPECT_TRUE(directoryList->HasPath((deep + "A").c_str()));
    EXPECT_TRUE(directoryList->HasPath((deep + "B").c_str()));
    // A path that was never entered but differs only in its last byte must not be found, so the
    // whole path has to be compared.
    EXPECT_FALSE(directoryList->HasPath((deep + "C").c_str()));
}

}  // namespace
