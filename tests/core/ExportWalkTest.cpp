/*
 * Fills a flat list of records with levels, runs ExportDir() over it and checks the calls that
 * reach the handler. The levels and the selected flags decide the path of each entry, and the
 * titles become file names on the way. Other tests watch the progress reported during the walk,
 * change the selection from a second thread while it runs, and check the byte replacement of
 * strmod().
 */
#include <atomic>
#include <thread>

#include <Path.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <ExportProgress.h>
#include <FolderWalks.h>
#include <strmod.h>

#include "EngineTest.h"
#include "WalkTestHandler.h"

using namespace gftest;

namespace {

class ExportWalk : public EngineTest {
protected:
    // Runs one export to /D and keeps only the paths. The handler's calls pile up from walk to
    // walk, so a test that exports twice must clear them in between.
    std::vector<std::string> Paths()
    {
        BPath destination("/D");
        EXPECT_TRUE(ExportDir(&destination, &handler));
        std::vector<std::string> paths;
        for (const WalkCall& call : handler.calls)
            paths.push_back(call.path);
        return paths;
    }

    WalkTestHandler handler;
};

TEST_F(ExportWalk, PlacesEntriesByTheirLevels)
{
    Bookmark* f = Add("F", "", true, 0);
    Bookmark* x = Add("x", "u", false, 1);
    Bookmark* g = Add("G", "", true, 1);
    Bookmark* y = Add("y", "u", false, 2);
    Bookmark* z = Add("z", "u", false, 0);

    BPath destination("/D");
    EXPECT_TRUE(ExportDir(&destination, &handler));
    // The level in an export call is 0 even for y, whose record has level 2: its depth shows only
    // in the path, /D/F/G/y.
    EXPECT_EQ(handler.calls,
        (std::vector<WalkCall> {
            { "/D/F", true, 0, f },
            { "/D/F/x", false, 0, x },
            { "/D/F/G", true, 0, g },
            { "/D/F/G/y", false, 0, y },
            { "/D/z", false, 0, z },
        }));
}

// A folder alone must not move the path down; only a following record with a deeper level may.
// Here z has F's own level, so it goes to /D/z and not /D/F/z.
TEST_F(ExportWalk, EntryAfterAnEmptyFolderLandsBesideIt)
{
    Add("F", "", true, 0);
    Add("z", "u", false, 0);
    EXPECT_EQ(Paths(), (std::vector<std::string> { "/D/F", "/D/z" }));
}

TEST_F(ExportWalk, NothingToWriteCallsNoHandler)
{
    EXPECT_TRUE(Paths().empty());
    Add("F", "", true, 0)->SetSelected(false);
    Add("x", "u", false, 1)->SetSelected(false);
    EXPECT_TRUE(Paths().empty());
}

TEST_F(ExportWalk, TitlesBecomeNamesInsideTheCurrentFolder)
{
    // The separators are swapped one for one: "/" gives "%", "\" gives "`" and ":" gives ";". The
    // names "." and ".." get an underscore because they would mean the folder itself or its
    // parent, while "..." and ".a" are ordinary names.
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        { "a/b\\c:d e", "a%b`c;d e" },
        { "plain", "plain" },
        { "", "u" },  // a bookmark without a title is named by its URL
        { ".", "_." },
        { "..", "_.." },
        { "...", "..." },
        { "/", "%" },
        { ".a", ".a" },
    };
    for (const auto& c : cases)
        Add(c.title, "u", false, 0);
    const std::vector<std::string> paths = Paths();
    // Must stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(paths.size(), std::size(cases));
    for (size_t i = 0; i < paths.size(); i++)
        EXPECT_EQ(paths[i], std::string("/D/") + cases[i].name)
            << "title \"" << cases[i].title << "\"";
}

// G comes first so that a wrong path would show: x has level 1, the same as g1, and would land in
// /D/G if the unselected F did not end G. An unselected folder adds no part to the path, so y, two
// levels down, goes to /D/y.
TEST_F(ExportWalk, SelectedEntriesOfAnUnselectedFolderStayOutOfItsSibling)
{
    Add("G", "", true, 0);
    Add("g1", "u", false, 1);
    Add("F", "", true, 0)->SetSelected(false);
    Add("x", "u", false, 1);
    Add("H", "", true, 1)->SetSelected(false);
    Add("y", "u", false, 2);
    Add("z", "u", false, 0);
    EXPECT_EQ(Paths(), (std::vector<std::string> { "/D/G", "/D/G/g1", "/D/x", "/D/y", "/D/z" }));
}

// Keeps the values it is given and counts the locking; with `lockable` false it plays a window
// that refuses the lock.
class RecordingProgress : public ExportProgress {
public:
    bool Lock() override
    {
        locks++;
        return lockable;
    }
    void Unlock() override { unlocks++; }
    void SetProgress(float value) override { values.push_back(value); }

    bool lockable = true;
    int locks = 0;
    int unlocks = 0;
    std::vector<float> values;
};

TEST_F(ExportWalk, ProgressShowsTheShareOfRecordsPassed)
{
    Add("a", "u", false, 0);
    Add("b", "u", false, 0)->SetSelected(false);
    Add("c", "u", false, 0);
    Add("d", "u", false, 0);

    RecordingProgress progress;
    set_export_progress(&progress);
    Paths();
    // The value is the record's index divided by the number of records, so four records give 0/4,
    // 1/4, 2/4 and 3/4. The unselected b counts as well, and 1.0 is never sent.
    EXPECT_EQ(progress.values, (std::vector<float> { 0.0f, 0.25f, 0.5f, 0.75f }));
    EXPECT_EQ(progress.unlocks, 4);

    RecordingProgress locked;
    locked.lockable = false;
    set_export_progress(&locked);
    // Without this the three calls of the first walk would be counted again.
    handler.calls.clear();
    EXPECT_EQ(Paths().size(), 3u) << "a window that cannot be locked costs only the update";
    EXPECT_EQ(locked.locks, 4);
    // Unlock() may follow only a Lock() that returned true.
    EXPECT_EQ(locked.unlocks, 0);
    EXPECT_TRUE(locked.values.empty());
    // Both progress objects live on this test's stack, so the pointer must not outlast them.
    set_export_progress(nullptr);
}

// The window's thread flips flags while the application's thread exports;
// the thread sanitizer build is what tells a racy flag here.
TEST_F(ExportWalk, SelectionMayChangeWhileTheWalkReadsIt)
{
    for (int i = 0; i < 2000; i++)
        Add("b", "u", false, 0);
    // Taken before the thread starts, so that the thread touches only the flags and never the list
    // itself.
    const std::vector<Bookmark*> records = Records();
    std::atomic<bool> done { false };
    std::thread window([&] {
        while (!done) {
            for (Bookmark* record : records)
                record->SetSelected(!record->IsSelected());
        }
    });
    const size_t written = Paths().size();
    // Must come before join(), as the thread loops until it sees this.
    done = true;
    window.join();
    // How many entries are written depends on the timing, so only the upper bound can be checked.
    EXPECT_LE(written, records.size());
}

// The replacement is made in place, hence the char arrays instead of literals, and the return
// value is the number of bytes replaced.
TEST(Strmod, ReplacesEveryByteAndCountsThem)
{
    char text[] = "a:b:c";
    EXPECT_EQ(strmod(text, ':', ';'), 2);
    EXPECT_STREQ(text, "a;b;c");
    char empty[] = "";
    EXPECT_EQ(strmod(empty, ':', ';'), 0);
}

}  // namespace
