/*
 * Runs the NetPositive handler against real files in a scratch folder and looks at both ends of
 * each conversion: the records in memory and the extended attributes on disk. An import test lays
 * out files and attributes, imports the folder, then reads the records back; an export test adds
 * records, exports them, then reads names and attributes from the folder. Each conversion gets a
 * new handler object, so what carries over from one to the next is the shared BookHandler with its
 * records and counters. Alerts and standard output are captured, so that silence can be checked as
 * well as messages.
 */
#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <Path.h>
#include <TypeConstants.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <NetPositiveHandler.h>

#include "EngineTest.h"

using namespace gftest;
using namespace std::string_literals;

namespace {

// The s suffix keeps the NUL written at the end, so it counts in size(): 29 characters and the NUL
// make 30 bytes. A plain literal would lose it on the way into std::string, and the byte
// comparisons below would fail.
const std::string kTypeValue = "application/x-vnd.Be-bookmark\0"s;
const std::string kAppValue = "application/x-vnd.Be-NPOS\0"s;

// Adds the type code but no NUL. A caller that wants the text terminated has to put the NUL into
// it, which lets a test store a value with one, without one, or with nothing else.
std::string Attr(const std::string& text)
{
    return typed_value(B_STRING_TYPE, text);
}

// The file's type and preferred application, as the system reads them.
std::string MimeAttr(const std::string& text)
{
    return typed_value(B_MIME_STRING_TYPE, text);
}

class NetPositive : public EngineTest {
protected:
    void SetUp() override
    {
        // The tests keep bookmarks in extended attributes, so the need for them is stated here,
        // after the base class is set up and before a test body runs.
        EngineTest::SetUp();
        RequireUserAttributes();
    }

    bool Import(const std::string& source)
    {
        NetPositiveHandler handler;
        BPath path(source.c_str());
        return handler.Import(&path);
    }

    bool Export(const std::string& destination)
    {
        NetPositiveHandler handler;
        BPath path(destination.c_str());
        return handler.Export(&path);
    }

    // A bookmark file as the store holds it.
    void WriteBookmark(const std::string& path, const std::string& url)
    {
        // The empty file has to exist first, since an attribute is set on a file that is there. No
        // title and no preferred application are written, so a test can tell from their presence
        // that an export has been at the file.
        write_file(path, "");
        set_xattr(path, "haiku.BEOS:TYPE", Attr(kTypeValue));
        set_xattr(path, "haiku.META:url", Attr(url + '\0'));
    }

    // Gives the stored bytes as they are, type code and NUL included, so compare with Attr(url +
    // '\0') and not with the bare URL. A file without the attribute gives readable text that no
    // such value equals, instead of an access to an empty optional.
    std::string UrlOf(const std::string& path)
    {
        return get_xattr(path, "haiku.META:url").value_or("<none>");
    }

    // Gives the first record with that title, in record order, so equal titles hide the later
    // ones. A miss fails the test but does not end it, and still gives a record that can be
    // dereferenced; callers may therefore write Find("x")->url without a check.
    const Bookmark* Find(const char* title)
    {
        for (const Bookmark* record : Records()) {
            if (std::strcmp(record->title, title) == 0)
                return record;
        }
        ADD_FAILURE() << "no record titled " << title;
        // Static, so the pointer stays valid after the return, and in a handler of its own, so a
        // miss adds nothing to the records being tested.
        static BookmarkHandler state;
        static const Bookmark& none = state.AddBookmark("", "", 99);
        return &none;
    }
};

TEST_F(NetPositive, ImportTakesUrlAndTitleFromTheAttributes)
{
    const std::string s = At("S");
    // Makes S along with F; the files written next rely on both being there.
    make_dir(s + "/F");
    write_file(s + "/plain", "");
    write_file(s + "/notes.txt", "any data at all");
    write_file(s + "/full", "");
    set_xattr(s + "/full", "haiku.META:url", Attr("http://a.example/\0"s));
    set_xattr(s + "/full", "haiku.META:title", Attr("A title\0"s));
    write_file(s + "/nul-title", "");
    set_xattr(s + "/nul-title", "haiku.META:title", Attr("\0"s));
    write_file(s + "/zero-title", "");
    set_xattr(s + "/zero-title", "haiku.META:title", Attr(""));
    write_file(s + "/long", "");
    // Longer than any first guess at a value's size, and than the 255 bytes
    // NetPositive itself wrote: read whole, characters and all.
    std::string longUrl = "http://long.example/";
    // The start is 20 bytes and each round adds 7 (two for the first letter, one for t, three for
    // the currency sign, one for the slash), so 340 rounds end at exactly 2400 bytes.
    while (longUrl.size() < 2400)
        longUrl += "\xc3\xa9t\xe2\x82\xac/";
    // 997 bytes and one character of four make 1001, so a cut at 1000 bytes would split that last
    // character.
    const std::string longTitle = std::string(997, 't') + "\xf0\x9f\x94\x96";
    set_xattr(s + "/long", "haiku.META:url", Attr(longUrl + '\0'));
    set_xattr(s + "/long", "haiku.META:title", Attr(longTitle + '\0'));
    write_file(s + "/F/inner", "");
    // A start other than 0 shows that an import adds to the count: 10 and the seven files give 17
    // below. The folder goes into dirCount instead.
    BookHandler->urlCount = 10;

    CapturedStdout out;
    EXPECT_TRUE(Import(s));
    const std::string trace = out.Take();
    EXPECT_TRUE(fAlerts.seen.empty());

    ASSERT_EQ(Records().size(), 8u);
    EXPECT_STREQ(Find("plain")->url, "");
    EXPECT_STREQ(Find("notes.txt")->url, "");
    EXPECT_STREQ(Find("A title")->url, "http://a.example/");
    // An attribute that is there is the title, even an empty one; the name
    // stands in only for a missing one.
    size_t emptyTitles = 0;
    for (const Bookmark* record : Records())
        emptyTitles += record->title[0] == '\0';
    EXPECT_EQ(emptyTitles, 2u) << "nul-title and zero-title";
    EXPECT_EQ(std::string(Find(longTitle.c_str())->url), longUrl);
    EXPECT_TRUE(Find("F")->isDir);
    EXPECT_EQ(Find("F")->level, 0u);
    EXPECT_EQ(Find("inner")->level, 1u);
    // Two records have an empty title and Find gives the first of them. Either one is a file, so
    // the check on isDir holds whichever comes first.
    const Bookmark* nulTitle = Find("");
    EXPECT_FALSE(nulTitle->isDir);
    EXPECT_EQ(BookHandler->urlCount, 17);
    EXPECT_EQ(BookHandler->dirCount, 1);

    // One trace per bookmark, in walk order (name order), with no line feed after it.
    const std::vector<std::string> paths { s + "/F/inner", s + "/full", s + "/long",
        s + "/notes.txt", s + "/nul-title", s + "/plain", s + "/zero-title" };
    std::string expected;
    size_t next = 0;
    // Only bookmarks take a path from the list; the folder F is expected to leave no trace. The
    // URL and title come from the record, so the comparison ties each path to the record at the
    // same place in the order.
    for (const Bookmark* record : Records()) {
        EXPECT_TRUE(record->IsSelected());
        EXPECT_STREQ(record->extra1, "");
        EXPECT_STREQ(record->extra5, "");
        if (!record->isDir) {
            // Stops the test before paths is read past its end, should there be more bookmarks
            // than expected.
            ASSERT_LT(next, paths.size());
            expected += "Adding Net+-Bookmark in " + paths[next++] + ":\nUrl=" + record->url
                + "\ntitle=" + record->title;
        }
    }
    EXPECT_EQ(trace, expected);
}

// A read keeps both texts in a room of 192 bytes when they fit, the URL
// first: either side of its end, each text is read whole.
TEST_F(NetPositive, TextsEitherSideOfTheReadsRoomAreReadWhole)
{
    const struct {
        size_t url;
        size_t title;
    } cases[] = { { 100, 91 }, { 100, 92 }, { 191, 1 }, { 192, 5 }, { 10, 300 }, { 400, 10 } };
    const std::string s = At("S");
    make_dir(s);
    for (const auto& c : cases) {
        const std::string leaf = std::to_string(c.url) + "-" + std::to_string(c.title);
        write_file(s + "/" + leaf, "");
        set_xattr(s + "/" + leaf, "haiku.META:url", Attr(std::string(c.url, 'u') + '\0'));
        // The leaf in front makes each title unique, so that Find cannot pick another case's
        // record. The title is stored without a NUL and the URL with one, so the reader has to
        // cope with both forms side by side.
        set_xattr(s + "/" + leaf, "haiku.META:title", Attr(leaf + std::string(c.title, 't')));
    }
    CapturedStdout out;
    EXPECT_TRUE(Import(s));
    out.Take();
    for (const auto& c : cases) {
        const std::string leaf = std::to_string(c.url) + "-" + std::to_string(c.title);
        const std::string title = leaf + std::string(c.title, 't');
        const Bookmark* record = Find(title.c_str());
        ASSERT_NE(record, nullptr) << leaf;
        EXPECT_EQ(std::string(record->url), std::string(c.url, 'u')) << leaf;
    }
}

TEST_F(NetPositive, ExportWritesTheFourAttributesByteForByte)
{
    const std::string url20 = "http://example.com/x";
    const std::string url3000 = "http://" + std::string(2993, 'l');
    ASSERT_EQ(url20.size(), 20u);
    ASSERT_EQ(url3000.size(), 3000u);
    // The records are a flat list, and the tree lies in their order and level: "short" and "long"
    // follow F at level 1 and so go into D/F, while "top" at level 0 lands in D again.
    Add("F", "", true, 0);
    Add("short", url20.c_str(), false, 1);
    Add("long", url3000.c_str(), false, 1);
    Add("top", "u:", false, 0);
    make_dir(At("D"));

    CapturedStdout out;
    EXPECT_TRUE(Export(At("D")));
    EXPECT_EQ(out.Take(), "");
    EXPECT_TRUE(fAlerts.seen.empty());

    EXPECT_EQ(folder_names(At("D")), (std::vector<std::string> { "F", "top" }));
    EXPECT_TRUE(list_xattrs(At("D/F")).empty()) << "folders carry no attributes";
    const std::string file = At("D/F/short");
    struct stat status;
    // An assertion and not an expectation, because status holds nothing usable when stat fails.
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_size, 0);
    // The whole list is compared, so a fifth attribute would fail as surely as a missing one.
    // Names come back with their "user." prefix here, while get_xattr is given them without it.
    EXPECT_EQ(list_xattrs(file),
        (std::vector<std::string> { "user.haiku.BEOS:PREF_APP", "user.haiku.BEOS:TYPE",
            "user.haiku.META:title", "user.haiku.META:url" }));
    EXPECT_EQ(get_xattr(file, "haiku.BEOS:TYPE"), MimeAttr(kTypeValue));
    // Four bytes of type code, then the 29 characters of the type and its NUL.
    EXPECT_EQ(get_xattr(file, "haiku.BEOS:TYPE")->size(), 4u + 30u);
    EXPECT_EQ(get_xattr(file, "haiku.BEOS:PREF_APP"), MimeAttr(kAppValue));
    EXPECT_EQ(get_xattr(file, "haiku.META:url"), Attr(url20 + '\0'));
    EXPECT_EQ(get_xattr(file, "haiku.META:title"), Attr("short\0"s));
    // Whole and with its NUL, however long.
    EXPECT_EQ(get_xattr(At("D/F/long"), "haiku.META:url"), Attr(url3000 + '\0'));
    EXPECT_EQ(get_xattr(At("D/top"), "haiku.META:url"), Attr("u:\0"s));
    uint32 typeCode;
    // Copied within one statement because the value is a temporary that is gone at its end, and
    // with memcpy because the bytes need not be aligned for a uint32.
    std::memcpy(&typeCode, get_xattr(file, "haiku.META:url")->data(), sizeof(typeCode));
    EXPECT_EQ(typeCode, static_cast<uint32>('CSTR')) << "the type code in the machine's byte order";
}

TEST_F(NetPositive, ExportIntoTheSameTreeReusesFoldersAndFiles)
{
    Add("F", "", true, 0);
    Add("b", "http://b/", false, 1);
    make_dir(At("D"));
    ASSERT_TRUE(Export(At("D")));
    // What a second export must put right, and what it must keep.
    set_xattr(At("D/F/b"), "haiku.META:title", Attr("stale\0"s));
    // The URL attribute still matches the record, so the file counts as that bookmark: the second
    // export corrects its title, leaves its data alone and makes no "b 1" beside it.
    write_file(At("D/F/b"), "data the user keeps");

    CapturedStdout out;
    EXPECT_TRUE(Export(At("D")));
    EXPECT_EQ(out.Take(), "");
    EXPECT_TRUE(fAlerts.seen.empty());
    EXPECT_EQ(folder_names(At("D/F")), (std::vector<std::string> { "b" }));
    EXPECT_EQ(get_xattr(At("D/F/b"), "haiku.META:title"), Attr("b\0"s));
    EXPECT_EQ(read_file(At("D/F/b")), "data the user keeps");
}

TEST_F(NetPositive, ExportAndImportAgainGiveTheSameRecords)
{
    Add("F", "", true, 0);
    Add("in F", "http://in-f/", false, 1);
    Add("z", "http://z/", false, 0);
    make_dir(At("D"));
    ASSERT_TRUE(Export(At("D")));
    // Without this the records added above would still be there, and the test could pass with
    // nothing read from disk.
    ClearRecords();

    CapturedStdout out;
    ASSERT_TRUE(Import(At("D")));
    ASSERT_EQ(Records().size(), 3u);
    EXPECT_TRUE(Find("F")->isDir);
    EXPECT_STREQ(Find("in F")->url, "http://in-f/");
    EXPECT_EQ(Find("in F")->level, 1u);
    EXPECT_STREQ(Find("z")->url, "http://z/");
}

TEST_F(NetPositive, RepeatedImportsKeepCounting)
{
    const std::string s = At("S");
    make_dir(s + "/F");
    for (const char* name : { "a", "b", "F/c" })
        write_file(s + "/" + name, "");
    CapturedStdout out;
    ASSERT_TRUE(Import(s));
    // Empties the records but not the counters. The second import therefore ends with 4 records
    // (three files and F), while the counts cover both runs: 3 + 3 URLs and 1 + 1 folders.
    ClearRecords();
    ASSERT_TRUE(Import(s));
    EXPECT_EQ(Records().size(), 4u);
    EXPECT_EQ(BookHandler->urlCount, 6);
    EXPECT_EQ(BookHandler->dirCount, 2);
}

TEST_F(NetPositive, FailedImportReportsTheCountsAsTheyStand)
{
    // Counts other than 0 show that the failed import neither resets nor changes them. Two alerts
    // are expected in this order: the cause first, then the summary with these numbers.
    BookHandler->urlCount = 3;
    BookHandler->dirCount = 1;
    EXPECT_FALSE(Import(At("missing")));
    ASSERT_EQ(fAlerts.seen.size(), 2u);
    EXPECT_EQ(fAlerts.seen[0].text, "Could not get directory:\n"s + strerror(ENOENT));
    EXPECT_EQ(fAlerts.seen[1].kind, AlertKind::Error);
    EXPECT_EQ(fAlerts.seen[1].text, "Error importing Bookmarks!\nGot 3 URLs and 1 dirs.");
}

// A name taken by a file, or by a link (to a folder outside, too), moves the
// folder on to the next free name, and its bookmarks go inside it.
TEST_F(NetPositive, FolderNameTakenByAFileOrALinkTakesTheNextFreeName)
{
    const std::string d = At("D");
    make_dir(d);
    make_dir(At("outside"));
    WriteBookmark(d + "/F", "http://f/");
    // A relative link is resolved from the folder that holds it, so from D this leads to the
    // folder "outside" made above.
    make_link("../outside", d + "/F 1");
    Add("F", "", true, 0);
    Add("x", "http://x/", false, 1);
    Add("y", "http://y/", false, 1);

    EXPECT_TRUE(Export(d));
    // The text after << is evaluated only when the check fails, which means that there is an
    // alert, so seen[0] is not read from an empty list.
    EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
    EXPECT_EQ(folder_names(d), (std::vector<std::string> { "F", "F 1", "F 2" }));
    EXPECT_EQ(folder_names(d + "/F 2"), (std::vector<std::string> { "x", "y" }));
    EXPECT_EQ(UrlOf(d + "/F 2/x"), Attr("http://x/\0"s));
    EXPECT_TRUE(folder_names(At("outside")).empty());
    EXPECT_EQ(UrlOf(d + "/F"), Attr("http://f/\0"s));
}

TEST_F(NetPositive, ClashingNamesNeverOverwriteAnotherBookmark)
{
    const std::string d = At("D");
    make_dir(d + "/Dir");
    WriteBookmark(d + "/T", "http://one/");
    write_file(d + "/N", "not a bookmark");
    // In order: "two" finds T holding another URL and becomes "T 1"; "three" passes T and "T 1"
    // and becomes "T 2"; "one" matches T and is written there; the second "two" matches "T 1". N
    // has no URL attribute and Dir is a folder, so neither can be reused and both records move on
    // to " 1".
    Add("T", "http://two/", false, 0);
    Add("T", "http://three/", false, 0);
    Add("T", "http://one/", false, 0);  // the bookmark already there
    Add("T", "http://two/", false, 0);  // written earlier in this export
    Add("N", "http://four/", false, 0);
    Add("Dir", "http://five/", false, 0);

    CapturedStdout out;
    EXPECT_TRUE(Export(d));
    EXPECT_EQ(out.Take(), "");
    EXPECT_TRUE(fAlerts.seen.empty());
    EXPECT_EQ(folder_names(d),
        (std::vector<std::string> { "Dir", "Dir 1", "N", "N 1", "T", "T 1", "T 2" }));
    EXPECT_EQ(UrlOf(d + "/T"), Attr("http://one/\0"s));
    // WriteBookmark sets no preferred application, so finding one proves that the export wrote to
    // this file.
    EXPECT_EQ(get_xattr(d + "/T", "haiku.BEOS:PREF_APP"), MimeAttr(kAppValue))
        << "the same bookmark has its attributes rewritten";
    EXPECT_EQ(UrlOf(d + "/T 1"), Attr("http://two/\0"s));
    EXPECT_EQ(UrlOf(d + "/T 2"), Attr("http://three/\0"s));
    EXPECT_EQ(UrlOf(d + "/N 1"), Attr("http://four/\0"s));
    EXPECT_EQ(UrlOf(d + "/Dir 1"), Attr("http://five/\0"s));
    EXPECT_EQ(read_file(d + "/N"), "not a bookmark");
    EXPECT_TRUE(list_xattrs(d + "/N").empty()) << "a file that is no bookmark is left alone";
    // The number belongs to the file name alone. The title stays "T", so a later import gives the
    // record its own title back.
    EXPECT_EQ(get_xattr(d + "/T 1", "haiku.META:title"), Attr("T\0"s));
}

// An existing URL that only begins with the record's is a different bookmark:
// compared whole, and never cut in place.
TEST_F(NetPositive, ALongExistingUrlIsComparedWholeAndNeverCut)
{
    const std::string d = At("D");
    make_dir(d);
    // 20 + 380 = 400 bytes, well past the 255 of the record. A comparison that stopped at the
    // shorter length would take the two for the same bookmark.
    const std::string longUrl = "http://long.example/" + std::string(380, 'l');
    WriteBookmark(d + "/Long", longUrl);
    // The record as NetPositive itself cut a URL: its first 255 bytes.
    Add("Long", longUrl.substr(0, 255).c_str(), false, 0);
    EXPECT_TRUE(Export(d));
    EXPECT_TRUE(fAlerts.seen.empty());
    EXPECT_EQ(UrlOf(d + "/Long"), Attr(longUrl + '\0')) << "the stored URL is left whole";
    EXPECT_EQ(UrlOf(d + "/Long 1"), Attr(longUrl.substr(0, 255) + '\0'));

    // Exporting it once more finds its own file: the same bookmark.
    EXPECT_TRUE(Export(d));
    // The second run passes "Long" again, as its URL still differs, and stops at "Long 1", whose
    // URL is equal. A "Long 2" here would mean that the export did not know its own file.
    EXPECT_EQ(folder_names(d), (std::vector<std::string> { "Long", "Long 1" }));
}

// The title is the attribute's value whatever its length, NUL or not; the
// file's name stands in only when the attribute is missing.
TEST_F(NetPositive, TheTitleIsTheAttributeNeverSplicedWithTheName)
{
    const std::string s = At("S");
    make_dir(s);
    // The names have six letters and two of the values are shorter, so leftovers would show: "ab"
    // laid over "Zzzzzz" would read "abzzzz". In the second case the title ends at the inner NUL,
    // and "cd" is dropped.
    const struct {
        const char* name;
        std::string attribute;  // "" for none
        bool present;
        std::string title;
    } cases[] = {
        { "Zzzzzz", "ab", true, "ab" },
        { "Yyyyyy", "ab\0cd"s, true, "ab" },
        { "Xxxxxx", "", false, "Xxxxxx" },
        { "Wwwwww", std::string(1500, 't'), true, std::string(1500, 't') },
    };
    for (const auto& c : cases) {
        write_file(s + "/" + c.name, "");
        if (c.present)
            set_xattr(s + "/" + c.name, "haiku.META:title", Attr(c.attribute));
    }
    CapturedStdout out;
    EXPECT_TRUE(Import(s));
    out.Take();
    std::vector<std::string> titles, expected;
    for (const Bookmark* record : Records())
        titles.push_back(record->title);
    for (const auto& c : cases)
        expected.push_back(c.title);
    // Both lists are sorted so that the result does not hang on the order in which the folder is
    // walked.
    std::sort(titles.begin(), titles.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(titles, expected);
}

TEST_F(NetPositive, ManyEqualTitlesInOneFolderAllGetTheirOwnFile)
{
    const std::string d = At("D");
    make_dir(d);
    std::vector<std::string> urls;
    for (int i = 0; i < 300; i++) {
        urls.push_back("http://same-title/" + std::to_string(i));
        // The first record gets the bare name and record i gets "Same i", so the last, with i =
        // 299, ends up in "Same 299".
        Add("Same", urls.back().c_str(), false, 0);
    }
    EXPECT_TRUE(Export(d));
    EXPECT_EQ(folder_order(d).size(), 300u);
    EXPECT_EQ(UrlOf(d + "/Same"), Attr(urls[0] + '\0'));
    EXPECT_EQ(UrlOf(d + "/Same 299"), Attr(urls[299] + '\0'));
}

TEST_F(NetPositive, FailedAttributeWriteIsReportedOnce)
{
    const std::string d = At("D");
    make_dir(d);
    // Written before the space is used up, because the export must find this URL to take the file
    // for the same bookmark. Otherwise it would move on to "full 1", where there is room.
    WriteBookmark(d + "/full", "http://full/");
    // Use up the file's attribute space, so that no further attribute fits.
    int filled = 0;
    // Large values fill the space quickly and smaller ones close the gap that is left, down to one
    // where not even a value of one byte fits. The number in the name runs on across the sizes,
    // since a repeated name would replace a value instead of adding one.
    for (size_t size : { 1000, 100, 10, 1 }) {
        std::string value(size, 'f');
        for (;;) {
            const std::string name = "user.fill" + std::to_string(filled);
            if (setxattr((d + "/full").c_str(), name.c_str(), value.data(), size, 0) != 0)
                break;
            filled++;
        }
    }
    // Reads the error of the last setxattr that failed, so no other call that may set errno
    // belongs in between. Any other error would mean that writing stopped for a different reason
    // than a lack of space.
    ASSERT_EQ(errno, ENOSPC) << "the attribute space could not be used up";
    Add("full", "http://full/", false, 0);

    // The export as a whole still returns true; the failure shows only in the alert, one for the
    // bookmark and not one for each attribute.
    EXPECT_TRUE(Export(d));
    ASSERT_EQ(fAlerts.seen.size(), 1u);
    EXPECT_EQ(fAlerts.seen[0].kind, AlertKind::Error);
    EXPECT_EQ(fAlerts.seen[0].text,
        "Bookmark \"" + d + "/full\" could not be written:\n" + strerror(ENOSPC));
}

}  // namespace
