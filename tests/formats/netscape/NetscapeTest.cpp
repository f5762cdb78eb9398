// The Netscape handler as the step driver calls it: Import from a file into
// the records, Export of the selected records into a file.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <Path.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <NetscapeHandler.h>
#include <netscape/AtomicReplace.h>
#include <netscape/NetscapeReader.h>
#include <netscape/NetscapeTree.h>
#include <netscape/NetscapeWriter.h>

#include "EngineTest.h"
#include "NetscapeFixtures.h"

using namespace gftest;
using namespace gftest;

namespace {

class Netscape : public EngineTest {
protected:
    bool Import(const std::string& path)
    {
        ClearRecords();
        NetscapeHandler handler;
        BPath source(path.c_str());
        return handler.Import(&source);
    }
    bool Export(const std::string& path)
    {
        NetscapeHandler handler;
        BPath destination(path.c_str());
        return handler.Export(&destination);
    }
    // The records as outline lines, with the extras each one carries.
    std::vector<std::string> Described() const
    {
        std::vector<std::string> lines;
        for (const Bookmark* record : Records()) {
            std::string line = std::string(2 * record->level, ' ') + (record->isDir ? "D " : "B ")
                + record->title;
            if (!record->isDir)
                line += std::string(" <") + record->url + ">";
            for (const char* extra :
                { record->extra1, record->extra2, record->extra3, record->extra4, record->extra5 })
                line += std::string(" |") + extra;
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> FileOutline(const std::string& path) const
    {
        std::vector<NetscapeEntry> entries;
        EXPECT_TRUE(ReadNetscapeEntries(read_file(path), &entries));
        return Outline(entries);
    }
};

using Lines = std::vector<std::string>;

TEST_F(Netscape, ImportGivesTheRecordsInDocumentOrderWithTheirExtras)
{
    CapturedStdout out;
    ASSERT_TRUE(Import(FixturePath("firefox.html")));
    const std::string trace = out.Take();
    EXPECT_EQ(Described(),
        (Lines {
            "B Search & find <https://search.example/?q=%s&lang=en> |Where every day starts "
            "|1700000001 | |1700000002 |s",
            "D Reading |Long reads for the weekend |1700000010 | |1700000011 |",
            "  B A paper on cafés <https://paper.example/a?x=1&y=2> | |1700000020 | | |",
            "  B Recent Tags <place:type=6&sort=14&maxResults=10> | | | | |",
            "D Bookmarks Toolbar | |1700000030 | |1700000031 |",
            "  B Bookmarklet <javascript:(function(){if(a<b&&b>c)alert('x')})()> | |1700000040 | | "
            "|",
        }));
    EXPECT_EQ(trace,
        "Adding Netscape-Bookmark Search & find\n"
        "Adding Netscape-Bookmark Reading\n"
        "Adding Netscape-Bookmark Reading/A paper on cafés\n"
        "Adding Netscape-Bookmark Reading/Recent Tags\n"
        "Adding Netscape-Bookmark Bookmarks Toolbar\n"
        "Adding Netscape-Bookmark Bookmarks Toolbar/Bookmarklet\n");
    EXPECT_EQ(BookHandler->urlCount, 4);
    EXPECT_EQ(BookHandler->dirCount, 2);
    EXPECT_TRUE(fAlerts.seen.empty());
}

TEST_F(Netscape, TitlesUrlsAndKeywordsAreReadWhole)
{
    const std::string url = "http://x/" + std::string(6000, 'u') + "\xc3\xa9";
    const std::string title = std::string(800, 't') + "\xe2\x82\xac";
    const std::string description = std::string(3000, 'd');
    const std::string keyword = std::string(300, 'k');
    write_file(At("long.html"),
        "<!DOCTYPE NETSCAPE-Bookmark-file-1><DL><DT><A HREF=\"" + url
            + "\" ADD_DATE=\"123456789012345\" SHORTCUTURL=\"" + keyword + "\">" + title
            + "</A><DD>" + description + "</DL>");
    ASSERT_TRUE(Import(At("long.html")));
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0]->title, title);
    EXPECT_EQ(Records()[0]->url, url);
    EXPECT_EQ(Records()[0]->extra1, description);
    EXPECT_EQ(Records()[0]->extra5, keyword);
    EXPECT_STREQ(Records()[0]->extra2, "") << "15 digits are no count of seconds";
}

TEST_F(Netscape, BadSourcesGiveOneClearAlertAndNoRecords)
{
    write_file(
        At("page.html"), "<html><body><p>Hello <a href=\"http://a/\">a</a></p></body></html>");
    write_file(At("empty.html"), "");
    make_dir(At("folder"));
    // Sparse: 64 MiB and one byte, which is never read.
    write_file(At("huge.html"), "");
    std::filesystem::resize_file(At("huge.html"), NetscapeHandler::kMaxFileSize + 1);
    struct Case {
        std::string path;
        std::string text;
    };
    const Case cases[] = {
        { At("missing.html"),
            "Error opening file " + At("missing.html") + ":\n" + strerror(ENOENT) + "\n" },
        { At("folder"), "Error opening file " + At("folder") + ":\n" + strerror(EISDIR) + "\n" },
        { At("page.html"), At("page.html") + " is not a Netscape bookmark file." },
        { At("empty.html"), At("empty.html") + " is not a Netscape bookmark file." },
        { At("huge.html"),
            At("huge.html")
                + " is larger than 64 MiB, too large for a Netscape bookmark file; it is not "
                  "read." },
    };
    for (const Case& c : cases) {
        fAlerts.seen.clear();
        EXPECT_FALSE(Import(c.path)) << c.path;
        EXPECT_TRUE(Records().empty()) << c.path;
        ASSERT_EQ(fAlerts.seen.size(), 1u) << c.path;
        EXPECT_EQ(fAlerts.seen[0].kind, AlertKind::Error);
        EXPECT_EQ(fAlerts.seen[0].text, c.text);
    }
}

TEST_F(Netscape, ExportWritesTheSelectedRecordsAtTheWalksLevels)
{
    Add("Work", "", true, 0);
    Add("Wiki", "http://wiki/", false, 1);
    Add("Hidden", "", true, 1)->SetSelected(false);
    Add("Moved up", "http://up/", false, 2);  // selected inside an unselected folder
    Add("Skipped", "http://no/", false, 0)->SetSelected(false);
    Add("Top", "http://top/", false, 0);
    ASSERT_TRUE(Export(At("bookmarks.html")));
    EXPECT_EQ(FileOutline(At("bookmarks.html")),
        (Lines {
            "D Work",
            "  B Wiki <http://wiki/>",
            "  B Moved up <http://up/>",
            "B Top <http://top/>",
        }));
    EXPECT_TRUE(fAlerts.seen.empty());
    EXPECT_EQ(folder_names(At()), Lines { "bookmarks.html" }) << "no temporary file is left";
}

TEST_F(Netscape, ExportMergesIntoAnExistingFileAndKeepsItsEntriesAsWritten)
{
    const std::string existing
        = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
          "<DT><H3 PERSONAL_TOOLBAR_FOLDER=\"true\">Toolbar</H3>\n<DL><p>\n"
          "<DT><A HREF=\"http://wiki/\" ICON=\"data:image/png;base64,AAAA\" TAGS=\"a,b\">Wiki</A>\n"
          "</DL><p>\n<HR>\n<DT><A HREF=\"http://old/\">Old</A>\n</DL><p>\n";
    write_file(At("bookmarks.html"), existing);
    chmod(At("bookmarks.html").c_str(), 0640);
    Add("Toolbar", "", true, 0);
    Add("Wiki", "http://wiki/", false, 1);
    Add("New", "http://new/", false, 1);
    Add("Old", "http://old-elsewhere/", false, 0);
    ASSERT_TRUE(Export(At("bookmarks.html")));
    EXPECT_EQ(FileOutline(At("bookmarks.html")),
        (Lines {
            "D Toolbar",
            "  B Wiki <http://wiki/>",
            "  B New <http://new/>",
            "--",
            "B Old <http://old/>",
            "B Old <http://old-elsewhere/>",
        }));
    const std::string text = read_file(At("bookmarks.html"));
    EXPECT_NE(text.find("<DT><H3 PERSONAL_TOOLBAR_FOLDER=\"true\">Toolbar</H3>"), std::string::npos)
        << text;
    EXPECT_NE(text.find("<DT><A HREF=\"http://wiki/\" ICON=\"data:image/png;base64,AAAA\" "
                        "TAGS=\"a,b\">Wiki</A>"),
        std::string::npos)
        << text;
    EXPECT_EQ(
        std::filesystem::status(At("bookmarks.html")).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write
            | std::filesystem::perms::group_read);

    // The same export again adds nothing.
    ASSERT_TRUE(Export(At("bookmarks.html")));
    EXPECT_EQ(read_file(At("bookmarks.html")), text);
}

// Runs work on a thread with a stack far smaller than the main thread's, so
// that a pass recursing once per folder level overflows it at a depth the
// HTML parser still reads in a moment.
template <typename Work>
void OnSmallStack(Work work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    const auto run = [](void* argument) -> void* {
        (*static_cast<Work*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Every pass over the file's tree (read, build, merge, write, destroy) goes
// without recursion, so a tree nested far deeper than the stack holds is
// merged like any other. (The handler refuses files nested that deep before
// the parse, whose time grows with the square of the depth.)
TEST_F(Netscape, AFileTreeNestedFarDeeperThanTheStackHoldsIsMergedAndWritten)
{
    constexpr size_t kDepth = 10000;
    std::string existing = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>";
    for (size_t level = 0; level < kDepth; level++)
        existing += "<DT><H3>a</H3><DL><p>";
    const Bookmark* records[] = {
        &BookHandler->AddFolder("a", 0),
        &BookHandler->AddBookmark("http://inside/", "Inside", 1),
        &BookHandler->AddBookmark("http://new/", "New", 0),
    };
    const uint32 depths[] = { 0, 1, 0 };
    std::string text;
    OnSmallStack([&] {
        std::vector<NetscapeEntry> read;
        if (!ReadNetscapeEntries(existing, &read))
            return;
        NetscapeMerge merge(BuildNetscapeTree(read));
        for (size_t i = 0; i < std::size(records); i++)
            merge.Place(depths[i], *records[i]);
        text = WriteNetscapeFile(merge.Root());
    });
    ASSERT_FALSE(text.empty());

    EXPECT_LT(text.size(), 1000 * kDepth) << "the indentation stops growing somewhere";
    std::vector<NetscapeEntry> entries;
    ASSERT_TRUE(ReadNetscapeEntries(text, &entries));
    ASSERT_EQ(entries.size(), kDepth + 2);
    EXPECT_EQ(
        Outline({ entries[kDepth - 1] }), Lines { std::string(2 * (kDepth - 1), ' ') + "D a" });
    EXPECT_EQ(Outline({ entries[kDepth], entries[kDepth + 1] }),
        (Lines { "  B Inside <http://inside/>", "B New <http://new/>" }));
}

TEST_F(Netscape, AnExistingFileThatIsNoBookmarkFileIsNeverTouched)
{
    const std::string page = "<html><body><p>My own page</p></body></html>\n";
    write_file(At("index.html"), page);
    Add("A", "http://a/", false, 0);
    EXPECT_FALSE(Export(At("index.html")));
    ASSERT_EQ(fAlerts.seen.size(), 1u);
    EXPECT_EQ(fAlerts.seen[0].text, At("index.html") + " is not a Netscape bookmark file.");
    EXPECT_EQ(read_file(At("index.html")), page);
    EXPECT_EQ(folder_names(At()), Lines { "index.html" });
}

TEST_F(Netscape, AnExportIntoAFolderThatCannotTakeTheFileSaysSo)
{
    Add("A", "http://a/", false, 0);
    EXPECT_FALSE(Export(At("no/such/folder/bookmarks.html")));
    ASSERT_EQ(fAlerts.seen.size(), 1u);
    EXPECT_EQ(fAlerts.seen[0].text,
        "An error occoured exporting " + At("no/such/folder/bookmarks.html") + ":\n"
            + strerror(ENOENT));
}

// The export's replace killed at any moment: the old file or the new one, whole.
TEST_F(Netscape, AKillInTheMiddleOfAnExportLeavesTheOldFileWhole)
{
    const std::string target = At("bookmarks.html");
    const std::string old = Fixture("chrome.html");
    // Large enough that the write takes a while, so the kill lands during it.
    std::string fresh = Fixture("firefox.html");
    while (fresh.size() < 48u * 1024 * 1024)
        fresh += fresh;
    int killedWhileWriting = 0;
    for (int run = 0; run < 5; run++) {
        write_file(target, old);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(ReplaceFileAtomically(target, fresh) == B_OK ? 0 : 1);
        // Kill it as soon as its temporary file shows, or a little later on later runs.
        bool sawTemporary = false;
        for (int spin = 0; spin < 2000000 && !sawTemporary; spin++)
            sawTemporary = folder_names(At()).size() > 1;
        usleep(static_cast<useconds_t>(run * 2000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const bool killed = WIFSIGNALED(status);
        const std::string now = read_file(target);
        EXPECT_TRUE(now == old || now == fresh) << "run " << run << ": " << now.size() << " bytes";
        if (killed && now == old && sawTemporary)
            killedWhileWriting++;
        for (const std::string& name : folder_names(At())) {
            if (name != "bookmarks.html")
                std::filesystem::remove(At(name));
        }
    }
    EXPECT_GT(killedWhileWriting, 0) << "no kill landed while the new file was being written";
}

// A process that holds a temporary file of an export into At("bookmarks.html")
// as a writer does, locked, until it is killed; the file is named for the
// process itself unless namedFor is given.
pid_t HoldTemporary(const std::string& folder, pid_t namedFor, int count, std::string* name)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child < 0)
        return -1;
    // The child's id as each side sees it.
    *name = ".bookmarks.html."
        + std::to_string(namedFor > 0 ? namedFor
                : child > 0           ? child
                                      : getpid())
        + "." + std::to_string(count) + ".tmp";
    if (child == 0) {
        const int fd = open((folder + "/" + *name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        const bool locked = fd >= 0 && flock(fd, LOCK_EX) == 0 && write(fd, "<DL>", 4) == 4;
        if (write(ready[1], locked ? "y" : "n", 1) != 1 || !locked)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char answer = 'n';
    const bool held = read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
    if (!held) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

void Kill(pid_t child)
{
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// What a killed export left beside the file goes with the next export into
// it; what a live one is writing, or anything else, stays.
TEST_F(Netscape, AnExportRemovesTheTemporaryFilesOfKilledExportsOnly)
{
    std::string killedName, liveName, lockedName;
    const pid_t killed = HoldTemporary(At(), 0, 0, &killedName);
    ASSERT_GT(killed, 0);
    Kill(killed);
    const pid_t live = HoldTemporary(At(), 0, 0, &liveName);
    ASSERT_GT(live, 0);
    // Named for a dead process but locked: a writer whose process id this
    // process cannot see (another pid namespace).
    const pid_t locked = HoldTemporary(At(), killed, 1, &lockedName);
    ASSERT_GT(locked, 0);
    const std::string deadPid = std::to_string(killed);
    const Lines others = { ".bookmarks.html." + deadPid + ".x.tmp",
        ".bookmarks.html." + deadPid + ".0.tmp~", "bookmarks.html." + deadPid + ".0.tmp",
        ".other.html." + deadPid + ".0.tmp", ".bookmarks.html." + deadPid + ".tmp" };
    for (const std::string& other : others)
        write_file(At(other), "x");
    Add("A", "http://a/", false, 0);

    ASSERT_TRUE(Export(At("bookmarks.html")));
    Lines expected = others;
    expected.push_back(liveName);
    expected.push_back(lockedName);
    expected.push_back("bookmarks.html");
    std::sort(expected.begin(), expected.end());
    Lines names = folder_names(At());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    Kill(live);
    Kill(locked);
    EXPECT_EQ(FileOutline(At("bookmarks.html")), Lines { "B A <http://a/>" });
}

// Root exporting into a user's file leaves it the user's, else the user's
// browser could no longer read its own bookmarks.
TEST_F(Netscape, AReplacedFileKeepsItsOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file another owner";
    write_file(At("bookmarks.html"), Fixture("chrome.html"));
    ASSERT_EQ(chown(At("bookmarks.html").c_str(), 4321, 4322), 0);
    ASSERT_EQ(chmod(At("bookmarks.html").c_str(), 0600), 0);
    Add("A", "http://a/", false, 0);
    ASSERT_TRUE(Export(At("bookmarks.html")));
    struct stat status;
    ASSERT_EQ(stat(At("bookmarks.html").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4322u);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// A file whose name is as long as a name can be is still exported into: the
// temporary name beside it is cut to fit.
TEST_F(Netscape, AnExportIntoAFileWithTheLongestNameWorks)
{
    std::string accented = "a";
    while (accented.size() < 255)
        accented += "\xC3\xA9";
    for (const std::string& name : { std::string(250, 'b') + ".html", accented }) {
        SCOPED_TRACE(name.size());
        ClearRecords();
        std::filesystem::remove_all(At());
        make_dir(At());
        Add("A", "http://a/", false, 0);
        ASSERT_TRUE(Export(At(name)));
        EXPECT_TRUE(fAlerts.seen.empty());
        EXPECT_EQ(folder_names(At()), Lines { name });
        EXPECT_EQ(FileOutline(At(name)), Lines { "B A <http://a/>" });
    }
}

// A FIFO or a device is no bookmark file: it is neither read (which would
// wait for a writer for ever) nor written.
TEST_F(Netscape, ASpecialFileIsNeitherImportedNorExportedInto)
{
    ASSERT_EQ(mkfifo(At("pipe.html").c_str(), 0644), 0);
    Add("A", "http://a/", false, 0);
    alarm(20);
    EXPECT_FALSE(Export(At("pipe.html")));
    EXPECT_FALSE(Import(At("pipe.html")));
    EXPECT_FALSE(Import("/dev/null"));
    alarm(0);
    Lines alerts;
    for (const auto& alert : fAlerts.seen)
        alerts.push_back(alert.text);
    EXPECT_EQ(alerts,
        (Lines { At("pipe.html") + " is not a Netscape bookmark file.",
            At("pipe.html") + " is not a Netscape bookmark file.",
            "/dev/null is not a Netscape bookmark file." }));
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(std::filesystem::is_fifo(At("pipe.html")));
}

TEST_F(Netscape, ImportBookmarkOnlyTraces)
{
    NetscapeHandler handler;
    BPath path("/some/where");
    CapturedStdout out;
    EXPECT_TRUE(handler.ImportBookmark(nullptr, nullptr, &path, false, 0));
    EXPECT_EQ(out.Take(), "Adding Netscape-Bookmark /some/where\n");
    EXPECT_EQ(BookHandler->CountRecords(), 0);
}

}  // namespace
