/*
 * Checks ExplorerHandler in both directions: a folder tree of small shortcut files read into
 * bookmark records, and records written back out as such a tree. Each test lays out files or adds
 * records, runs one import or export, then compares the records, the exact file bytes, the text on
 * stdout and the alerts collected in fAlerts. The records and the URL and folder counters live in
 * the shared BookHandler, not in the handler, so a test that runs a second, unrelated step calls
 * ClearRecords first.
 */
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Path.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <ExplorerHandler.h>

#include "EngineTest.h"

using namespace gftest;
using namespace std::string_literals;

namespace {

class Explorer : public EngineTest {
protected:
    // A new handler serves each call, so what one import or export leaves for the next is only
    // what sits in BookHandler and on disk.
    bool Import(const std::string& source)
    {
        ExplorerHandler handler;
        BPath path(source.c_str());
        return handler.Import(&path);
    }

    bool Export(const std::string& destination)
    {
        ExplorerHandler handler;
        BPath path(destination.c_str());
        return handler.Export(&path);
    }
};

// The key is matched as the exact bytes "URL=" wherever they first appear: "BASEURL=" counts,
// "url=" does not, and NUL bytes before it do not stop the search. The value ends at the first
// control byte, 0x7f or the end of the file, while spaces and bytes from 0x80 up belong to it.
TEST_F(Explorer, ImportTakesTheUrlAfterTheFirstUrlKey)
{
    // With 1100 bytes in front, the key in "far.url" lies wholly past the first 1024 bytes and is
    // not found. In "end.url" 1020 bytes plus the four of "URL=" fill the kilobyte exactly, so the
    // key is found with an empty value.
    const std::string filler(1100, 'x');
    // Past the first kilobyte the URL is read on until its line ends.
    std::string longUrl = "http://long.example/";
    // Each round adds 10 bytes to the first 20, so the URL ends at 5000 bytes after 498 rounds. It
    // takes several kilobytes of reading, with two- and three-byte characters all along it that
    // must come through unchanged.
    while (longUrl.size() < 5000)
        longUrl += "caf\xc3\xa9 \xe2\x82\xac/";
    // The title is the file name less its last four bytes, whatever they are: "Home.txt" gives
    // "Home" and "abcd" gives an empty title, while "abc" is too short to cut and stays whole.
    // Rows with imported set to false expect no record, so their url and title are not looked at.
    const struct {
        const char* leaf;
        std::string data;
        bool imported;
        std::string url;
        std::string title;
    } cases[] = {
        { "crlf.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n", true, "http://a.example/",
            "crlf" },
        { "base.url",
            "[DEFAULT]\r\nBASEURL=http://base.example/\r\n[InternetShortcut]\r\nURL=http://real/"
            "\r\n",
            true, "http://base.example/", "base" },
        { "space.url", "URL=http://a b/c\n", true, "http://a b/c", "space" },
        { "high.url", "URL=http://caf\xc3\xa9/x\n", true, "http://caf\xc3\xa9/x", "high" },
        { "del.url", "URL=http://d/\x7fmore", true, "http://d/", "del" },
        { "tab.url", "URL=http://t/\tmore", true, "http://t/", "tab" },
        { "case.url", "url=http://lower/\nURL=http://upper/\n", true, "http://upper/", "case" },
        { "nul.url", "\0\0junk\0URL=http://after-nul/\n"s, true, "http://after-nul/", "nul" },
        { "end.url", std::string(1020, 'x') + "URL=", true, "", "end" },
        { "bare.url", "URL=", true, "", "bare" },
        { "long.url", "URL=" + std::string(600, 'l'), true, std::string(600, 'l'), "long" },
        // Either side of the room a read keeps a URL in.
        { "room.url", "URL=" + std::string(160, 'r') + "\n", true, std::string(160, 'r'), "room" },
        { "past.url", "URL=" + std::string(161, 'p') + "\n", true, std::string(161, 'p'), "past" },
        { "longer.url", "[InternetShortcut]\r\nURL=" + longUrl + "\r\nIconIndex=0\r\n", true,
            longUrl, "longer" },
        { "to-end.url", "URL=" + longUrl, true, longUrl, "to-end" },
        { "far.url", filler + "URL=http://too-far/\n", false, "", "" },
        { "none.url", "[InternetShortcut]\nNothing=here\n", false, "", "" },
        { "Home.txt", "URL=h", true, "h", "Home" },
        { "abc", "URL=h", true, "h", "abc" },
        { ".url", "URL=h", true, "h", "" },
        { "abcd", "URL=h", true, "h", "" },
        { "t60", "URL=h", true, "h", "" },
    };
    // The row "t60" uses this 64-byte name for its file; the expected title is then the full 60
    // letters, not the row's title column.
    const std::string title60 = std::string(60, 'T') + ".url";

    // Runs over the whole table, because urlCount is expected to keep growing across the
    // ClearRecords calls.
    int32 urls = 0;
    for (const auto& c : cases) {
        ClearRecords();
        // A folder of its own for each row keeps the files of earlier rows out of this import.
        const std::string source = At(std::string("S-") + c.leaf);
        make_dir(source);
        const std::string leaf = std::strcmp(c.leaf, "t60") == 0 ? title60 : c.leaf;
        write_file(source + "/" + leaf, c.data);

        // A file without the key is passed over quietly: the import still succeeds, with no alert
        // and no record.
        EXPECT_TRUE(Import(source)) << c.leaf;
        // The message is evaluated only when the check fails, and then seen has a first element to
        // read.
        EXPECT_TRUE(fAlerts.seen.empty()) << c.leaf << ": " << fAlerts.seen[0].text;
        const std::vector<Bookmark*> records = Records();
        // Must be an ASSERT, as records[0] is read below.
        ASSERT_EQ(records.size(), c.imported ? 1u : 0u) << c.leaf;
        if (!c.imported)
            continue;
        urls++;
        const Bookmark* record = records[0];
        EXPECT_EQ(std::string(record->url), c.url) << c.leaf;
        const std::string title = leaf == title60 ? std::string(60, 'T') : c.title;
        EXPECT_EQ(std::string(record->title), title) << c.leaf;
        EXPECT_FALSE(record->isDir);
        EXPECT_TRUE(record->IsSelected());
        EXPECT_EQ(record->level, 0u);
        // Imported bookmarks carry a single space in these fields, whereas an imported folder has
        // an empty string, as the next test shows for extra1.
        for (const char* extra :
            { record->extra1, record->extra2, record->extra3, record->extra4, record->extra5 })
            EXPECT_STREQ(extra, " ") << c.leaf;
    }
    EXPECT_EQ(BookHandler->urlCount, urls);
}

TEST_F(Explorer, ImportKeepsFoldersAndLevels)
{
    const std::string s = At("S");
    make_dir(s + "/Links/Deeper");
    write_file(s + "/Links/Deeper/d.url", "URL=http://d/");
    ASSERT_TRUE(Import(s));
    // A folder's record comes before its contents, and level is the depth below the imported
    // folder: Deeper is 1 and d is 2. The imported folder S gets no record itself.
    const std::vector<Bookmark*> records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_STREQ(records[0]->title, "Links");
    EXPECT_TRUE(records[0]->isDir);
    EXPECT_STREQ(records[0]->url, "");
    EXPECT_STREQ(records[0]->extra1, "");
    EXPECT_EQ(records[1]->level, 1u);
    EXPECT_STREQ(records[2]->title, "d");
    EXPECT_EQ(records[2]->level, 2u);
    EXPECT_EQ(BookHandler->dirCount, 2);
}

// A file of zero length is a read error, unlike a file that has bytes but no key. It stops only
// the folder it lies in: G keeps its record, and top.url beside G is still imported.
TEST_F(Explorer, EmptyFileEndsTheImportOfItsFolder)
{
    const std::string s = At("S");
    make_dir(s + "/G");
    write_file(s + "/G/empty.url", "");
    write_file(s + "/top.url", "URL=http://top/");

    EXPECT_TRUE(Import(s)) << "a subfolder's failure does not reach the import";
    ASSERT_EQ(fAlerts.seen.size(), 1u);
    EXPECT_EQ(fAlerts.seen[0].kind, AlertKind::Error);
    EXPECT_EQ(fAlerts.seen[0].text, "Error reading Favorit \"" + s + "/G/empty.url\".");
    EXPECT_EQ(Records().size(), 2u) << "G and top";

    // In the top folder it ends the whole import.
    ClearRecords();
    fAlerts.seen.clear();
    // The closing alert quotes these two counters. This import fails before it adds anything, so
    // the values set here must come back as "4 URLs and 2 dirs".
    BookHandler->urlCount = 4;
    BookHandler->dirCount = 2;
    EXPECT_FALSE(Import(s + "/G"));
    ASSERT_EQ(fAlerts.seen.size(), 2u);
    EXPECT_EQ(fAlerts.seen[0].text, "Error reading Favorit \"" + s + "/G/empty.url\".");
    EXPECT_EQ(fAlerts.seen[1].text, "Error importing Bookmarks!\nGot 4 URLs and 2 dirs.");
}

TEST_F(Explorer, ExportWritesExactlyTheShortcutBytes)
{
    // Order and level place a record: "nine" at level 1 goes into the folder F before it, and
    // "a*b" at level 0 is back at the top.
    Add("F", "", true, 0);
    Add("nine", "http://ab", false, 1);
    Add("a*b", "http://star/", false, 0);
    make_dir(At("D"));

    CapturedStdout out;
    EXPECT_TRUE(Export(At("D")));
    EXPECT_EQ(out.Take(), "");
    EXPECT_TRUE(fAlerts.seen.empty());
    EXPECT_EQ(folder_names(At("D")), (std::vector<std::string> { "F", "a+b.url" }));
    const std::string nine = read_file(At("D/F/nine.url"));
    EXPECT_EQ(nine, "[InternetShortcut]\t\nURL=http://ab\t\n");
    // 18 bytes of header, 4 of "URL=", 9 of URL and two line ends of tab and newline make 35, so a
    // file is 26 bytes plus its URL. The tab also ends the value on import, so it does not become
    // part of the URL.
    EXPECT_EQ(nine.size(), 35u);
    EXPECT_EQ(read_file(At("D/a+b.url")).size(), 26u + std::strlen("http://star/"));
}

// The names the export makes have '+' for '*'; the folder the user chose keeps its name.
TEST_F(Explorer, StarBecomesPlusOnlyBelowTheDestination)
{
    make_dir(At("D*x"));
    // If the star were replaced in the whole path, the files would land in this folder without an
    // error, so it exists and is checked to stay empty.
    make_dir(At("D+x"));
    Add("F*", "", true, 0);
    Add("b", "http://b/", false, 1);
    EXPECT_TRUE(Export(At("D*x")));
    EXPECT_TRUE(fAlerts.seen.empty());
    EXPECT_TRUE(folder_names(At("D+x")).empty());
    EXPECT_EQ(read_file(At("D*x/F+/b.url")), "[InternetShortcut]\t\nURL=http://b/\t\n");
}

TEST_F(Explorer, SameBookmarkIsSkippedWithAMessage)
{
    make_dir(At("D"));
    Add("F", "", true, 0);
    Add("a", "http://a/", false, 1);
    Add("a", "http://a/", false, 1);
    Add("b", "http://b/", false, 0);

    CapturedStdout first;
    ASSERT_TRUE(Export(At("D")));
    EXPECT_EQ(
        first.Take(), "Updating bookmarks not yet supported.\nSkipping " + At("D/F/a.url") + ".");
    // The same URL in other bytes: no header, a CRLF line end and a further line. The second
    // export must recognise the bookmark by its URL and leave the file as it is.
    write_file(At("D/b.url"), "URL=http://b/\r\nkept as it was");

    CapturedStdout second;
    ASSERT_TRUE(Export(At("D")));
    // The first "a" now matches the file on disk as well, so "a" is reported twice and "b" once.
    // The messages carry no newline at the end and therefore run together.
    EXPECT_EQ(second.Take(),
        "Updating bookmarks not yet supported.\nSkipping " + At("D/F/a.url")
            + "."
              "Updating bookmarks not yet supported.\nSkipping "
            + At("D/F/a.url")
            + "."
              "Updating bookmarks not yet supported.\nSkipping "
            + At("D/b.url") + ".");
    EXPECT_EQ(read_file(At("D/b.url")), "URL=http://b/\r\nkept as it was");
    EXPECT_EQ(folder_names(At("D/F")), (std::vector<std::string> { "a.url" }));
    EXPECT_TRUE(fAlerts.seen.empty());
}

TEST_F(Explorer, ClashingNamesNeverOverwriteAnotherBookmark)
{
    const std::string d = At("D");
    make_dir(d);
    write_file(d + "/T.url", "[InternetShortcut]\r\nURL=http://one/\r\n");
    write_file(d + "/N.url", "no shortcut in here");
    // Each record tries T.url, T (2).url and so on until a name is free or the file there has its
    // URL. "two" passes T.url and takes (2), "three" passes both and takes (3), "one" matches
    // T.url, and the last "two" matches (2). N.url has no URL to match, so "four" becomes N
    // (2).url.
    Add("T", "http://two/", false, 0);
    Add("T", "http://three/", false, 0);
    Add("T", "http://one/", false, 0);
    Add("N", "http://four/", false, 0);
    Add("T", "http://two/", false, 0);

    CapturedStdout out;
    EXPECT_TRUE(Export(d));
    EXPECT_EQ(out.Take(),
        "Updating bookmarks not yet supported.\nSkipping " + d
            + "/T.url."
              "Updating bookmarks not yet supported.\nSkipping "
            + d + "/T (2).url.");
    EXPECT_TRUE(fAlerts.seen.empty());
    // The names are compared in byte order, where a space sorts before a dot, so "N (2).url"
    // precedes "N.url".
    EXPECT_EQ(folder_names(d),
        (std::vector<std::string> { "N (2).url", "N.url", "T (2).url", "T (3).url", "T.url" }));
    EXPECT_EQ(read_file(d + "/T.url"), "[InternetShortcut]\r\nURL=http://one/\r\n");
    EXPECT_EQ(read_file(d + "/T (2).url"), "[InternetShortcut]\t\nURL=http://two/\t\n");
    EXPECT_EQ(read_file(d + "/T (3).url"), "[InternetShortcut]\t\nURL=http://three/\t\n");
    EXPECT_EQ(read_file(d + "/N.url"), "no shortcut in here");
    EXPECT_EQ(read_file(d + "/N (2).url"), "[InternetShortcut]\t\nURL=http://four/\t\n");
}

// A URL is written on one line whatever it holds; the same-bookmark test
// compares the exact bytes written with the exact value of the line.
TEST_F(Explorer, UrlsStayOnOneLineAndAreComparedByTheirExactBytes)
{
    const std::string d = At("D");
    make_dir(d);
    // Control bytes and 0x7f are written as a percent sign and two uppercase hex digits, so a line
    // break becomes %0D%0A and cannot start a second line. A "%41" already in the URL is not
    // escaped again, and bytes from 0x80 up go out raw.
    const struct {
        const char* title;
        std::string url;
        std::string written;  // the file's name and URL line as the export writes them
    } cases[] = {
        { "inject", "http://a/\nIconFile=\\\\host\\share\\x.ico",
            "inject.url URL=http://a/%0AIconFile=\\\\host\\share\\x.ico" },
        { "second", "http://b/\r\nURL=http://evil/",
            "second.url URL=http://b/%0D%0AURL=http://evil/" },
        { "controls", "http://c/\x01\t\x1f\x7f%41", "controls.url URL=http://c/%01%09%1F%7F%41" },
        { "Wikipedia", "https://de.wikipedia.org/wiki/M\xc3\xbcller",
            "Wikipedia.url URL=https://de.wikipedia.org/wiki/M\xc3\xbcller" },
        { "Wikipedia", "https://de.wikipedia.org/wiki/M\xc3\xb6rike",
            "Wikipedia (2).url URL=https://de.wikipedia.org/wiki/M\xc3\xb6rike" },
        // Only the same bytes are the same bookmark: skipped.
        { "Wikipedia", "https://de.wikipedia.org/wiki/M\xc3\xbcller", "" },
    };
    for (const auto& c : cases)
        Add(c.title, c.url.c_str(), false, 0);
    CapturedStdout out;
    EXPECT_TRUE(Export(d));
    EXPECT_EQ(
        out.Take(), "Updating bookmarks not yet supported.\nSkipping " + d + "/Wikipedia.url.");
    EXPECT_TRUE(fAlerts.seen.empty());
    std::vector<std::string> files;
    for (const auto& c : cases) {
        if (c.written.empty())
            continue;
        // Cut at " URL=" rather than at the first space, because "Wikipedia (2).url" has a space
        // of its own.
        const std::string name = c.written.substr(0, c.written.find(" URL="));
        EXPECT_EQ(read_file(d + "/" + name),
            "[InternetShortcut]\t\n" + c.written.substr(name.size() + 1) + "\t\n")
            << name;
        files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(folder_names(d), files);
}

TEST_F(Explorer, ExportThenImportGivesBackUrlAndTitle)
{
    Add("Docs", "", true, 0);
    // The colon is exported as a semicolon in the file name, and the import takes the title from
    // that name, so the title returns as "Manual; part 1". The URL is stored inside the file and
    // returns unchanged.
    Add("Manual: part 1", "http://x.example/a b?c=d&e", false, 1);
    make_dir(At("D"));
    ASSERT_TRUE(Export(At("D")));
    ClearRecords();
    ASSERT_TRUE(Import(At("D")));
    const std::vector<Bookmark*> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0]->title, "Docs");
    EXPECT_STREQ(records[1]->title, "Manual; part 1");
    EXPECT_STREQ(records[1]->url, "http://x.example/a b?c=d&e");
    EXPECT_EQ(records[1]->level, 1u);
}

TEST_F(Explorer, AnyPathTheFileSystemTakesIsWritten)
{
    // Well past 256 bytes: written.
    const std::string deep = At(std::string(200, 'a') + "/" + std::string(200, 'b'));
    make_dir(deep);
    Add("F", "", true, 0);
    Add("x", "http://x/", false, 1);
    EXPECT_TRUE(Export(deep));
    EXPECT_TRUE(fAlerts.seen.empty());
    EXPECT_EQ(read_file(deep + "/F/x.url"), "[InternetShortcut]\t\nURL=http://x/\t\n");

    // Past what one system call takes: reached from the folder above, written all the same.
    std::string deepest = deep;
    // Steps of 41 bytes end between PATH_MAX - 60 and PATH_MAX - 20, so the folder itself can
    // still be opened by its full path. The 112 bytes added below it then push the file's path
    // past the limit.
    while (deepest.size() < PATH_MAX - 60)
        deepest += "/" + std::string(40, 'c');
    make_dir(deepest);
    ClearRecords();
    const std::string folder(53, 'F');
    Add(folder.c_str(), "", true, 0);
    Add(std::string(53, 'y').c_str(), "http://y/", false, 1);
    EXPECT_TRUE(Export(deepest));
    EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
    // The file's full path is too long for one call, so it is looked up by its short relative path
    // from this open folder.
    const int fd = open(deepest.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const std::string file = folder + "/" + std::string(53, 'y') + ".url";
    ASSERT_GT(deepest.size() + 1 + file.size(), static_cast<size_t>(PATH_MAX));
    struct stat status;
    EXPECT_EQ(fstatat(fd, file.c_str(), &status, 0), 0) << strerror(errno);
    EXPECT_EQ(status.st_size, 35);
    close(fd);
}

}  // namespace
