// The XBEL codec: read to the exact entries with pugixml, never expanding an
// entity or loading a DTD; written back byte-stable; merged into by the
// single-file stores' rules with KDE's metadata kept as it was.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <UserHome.h>
#include <xbel/Xbel.h>

#include "TestFiles.h"
#include "TestScratch.h"
#include "filestore/EntryOutline.h"

using namespace gftest;
using Lines = std::vector<std::string>;

namespace {

std::string FixturePath(const std::string& name)
{
    return std::string(GLEANFOLD_XBEL_FIXTURES) + "/" + name;
}

// Makes the folder on each call but leaves files from an earlier run in place, so a test that
// needs a path to be absent must remove it itself.
std::string Scratch(const std::string& name)
{
    const std::string folder = test_scratch_root() + "/xbel";
    make_dir(folder);
    return folder + "/" + name;
}

// The file with its empty elements written "<a />", as pugixml writes them.
std::string AsPugixmlWritesIt(std::string text)
{
    // Only a "/>" straight after a closing quote is changed, so x="1"/> becomes x="1" /> while an
    // element without attributes stays as it is. The replacement is four bytes long, and stepping
    // by 4 resumes the search just behind it.
    for (size_t at = 0; (at = text.find("\"/>", at)) != std::string::npos; at += 4)
        text.replace(at, 3, "\" />");
    return text;
}

// Parses with an EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a
// value. After a failed parse the test therefore goes on with whatever tree is there, and the
// reason is in the failure message.
XbelNode Read(const std::string& bytes)
{
    XbelNode root;
    std::string why;
    EXPECT_TRUE(ReadXbel(bytes, &root, &why)) << why;
    return root;
}

// One line an entry in file order, two spaces a level, D for a folder and B for a bookmark. The
// separator between the two top folders has no line here, though it is a node of the tree.
const Lines kKonqueror = {
    "D Bookmark Toolbar",
    // KDE keeps its dates in its own metadata.
    "  B KDE - Experience Freedom! <https://kde.org/> added=1577836800 visited=1580515200",
    "  B Debian & friends <https://www.debian.org/>",
    "D Unterlagen",
    "  D Küche",
    "    B Brot <file:///home/anna/Rezepte/brot.pdf>",
    "  B KDE Bugtracking System <https://bugs.kde.org/> desc=Where bugs go\nto be fixed",
};

TEST(Xbel, AKonquerorBookmarkFileIsReadToItsExactEntriesWithItsMetadataKept)
{
    XbelNode root;
    const StoreStatus status = ReadXbelFile(FixturePath("konqueror-bookmarks.xml"), &root);
    ASSERT_TRUE(status.Ok()) << status.message;
    EXPECT_EQ(Outline(XbelEntries(root)), kKonqueror);
    EXPECT_EQ(root.Attribute("dbusName"), "keditbookmarks");
    // The kept metadata is compact XML, without line breaks, indentation or a space before "/>".
    // The written file has all three, so this text cannot be compared with the file's bytes
    // directly.
    EXPECT_EQ(root.kept,
        "<info><metadata owner=\"http://www.kde.org\"><kde_places_version>4</kde_places_version>"
        "</metadata></info>");
    // An ASSERT, because the children are indexed below. The count is one more than the top
    // folders in the outline, as the separator is a child too.
    ASSERT_EQ(root.children.size(), 3u);
    const XbelNode& toolbar = root.children[0];
    EXPECT_EQ(toolbar.Attribute("toolbar"), "yes");
    EXPECT_EQ(toolbar.Attribute("folded"), "no");
    EXPECT_EQ(toolbar.children[0].kept,
        "<info><metadata owner=\"http://freedesktop.org\"><bookmark:icon "
        "name=\"https://kde.org/favicon.ico\"/></metadata><metadata "
        "owner=\"http://www.kde.org\"><time_added>1577836800</time_added><time_visited>"
        "1580515200</time_visited><visit_count>12</visit_count></metadata></info>");
    // A separator yields no entry, but its node and metadata must survive for a rewrite to give
    // the file back.
    EXPECT_EQ(root.children[1].kind, XbelNode::kSeparator);
    EXPECT_NE(root.children[1].kept.find("<ID>1600000000/3</ID>"), std::string::npos);
}

TEST(Xbel, DatesAreReadAsSecondsAndAnAliasAsWhatItRefersTo)
{
    XbelNode root;
    ASSERT_TRUE(ReadXbelFile(FixturePath("xbel-1.0.xml"), &root).Ok());
    // Collects a message for what could not become an entry. The alias to "gone" adds no line to
    // the outline and is reported only here.
    std::vector<std::string> passedOver;
    EXPECT_EQ(Outline(XbelEntries(root, &passedOver)),
        (Lines {
            "D News added=1582971300",
            "  B LWN.net <https://lwn.net/> desc=Linux news added=1577836799 visited=1583046000 "
            "modified=1583047800",
            "  B Tom & Jerry <news> <https://news.example/> added=1620172800",
            "D Shortcuts",
            "  B LWN.net <https://lwn.net/> desc=Linux news added=1577836799 visited=1583046000 "
            "modified=1583047800",
            // An alias of the folder it stands in: the folder, never walked again.
            "  D Shortcuts",
            "B  <https://untitled.example/>",
        }));
    EXPECT_EQ(passedOver, Lines { "an alias to \"gone\", which names no bookmark or folder" });
    // The document's own title stays on the root node and is not among the entries.
    EXPECT_EQ(root.title, "Exported bookmarks");
}

// An offset is taken off the local time: 08:00 at +01:00 and 02:00 at -0500 are both 07:00 UTC,
// 1583046000. A fraction is cut, not rounded, missing seconds count as 0, and a bare date is its
// midnight. What cannot be read, or lies before 1970, gives an empty string instead of a wrong
// date.
TEST(Xbel, IsoDatesAreSecondsSince1970InUtc)
{
    const struct {
        const char* iso;
        const char* seconds;
    } cases[] = {
        { "1970-01-01T00:00:00Z", "0" },
        { "2020-02-29T10:15:00Z", "1582971300" },
        { "2020-03-01T08:00:00+01:00", "1583046000" },
        { "2020-03-01T02:00:00-0500", "1583046000" },
        { "2020-03-01T07:00:00.999999Z", "1583046000" },
        { "2020-03-01T07:00", "1583046000" },
        { "2021-05-05", "1620172800" },
        { "2038-01-19T03:14:08Z", "2147483648" },
        { "1969-12-31T23:59:59Z", "" },
        { "2020-13-01", "" },
        { "2020-02-30x", "" },
        { "20200301T070000Z", "" },
        { "1583046000", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecondsOfIsoDate(c.iso), c.seconds) << c.iso;
    // The round trip covers the epoch itself, a leap day (951782400 is 2000-02-29), the first
    // second beyond a signed 32-bit count, and the last second of the year 9999.
    for (const char* seconds : { "0", "951782400", "1583046000", "2147483648", "253402300799" })
        EXPECT_EQ(SecondsOfIsoDate(IsoDateOfSeconds(seconds)), seconds);
    EXPECT_EQ(IsoDateOfSeconds("1583046000"), "2020-03-01T07:00:00Z");
    EXPECT_EQ(IsoDateOfSeconds("-1"), "");
    // This number is too large for 64 bits, and must give no date rather than a wrapped one.
    EXPECT_EQ(IsoDateOfSeconds("99999999999999999999"), "");
}

TEST(Xbel, WritingIsByteStable)
{
    for (const char* name : { "konqueror-bookmarks.xml", "xbel-1.0.xml" }) {
        SCOPED_TRACE(name);
        const std::string fixture = read_file(FixturePath(name));
        const std::string written = WriteXbel(Read(fixture));
        // The first write may normalise a file's layout, so stability is asked of the second: what
        // was written must read and write back to the same bytes.
        EXPECT_EQ(WriteXbel(Read(written)), written);
        EXPECT_EQ(Outline(XbelEntries(Read(written))), Outline(XbelEntries(Read(fixture))));
    }
    // KDE's own shape, one space a level, comes back as it was, but for
    // pugixml's space before the "/>" of an empty element.
    const std::string konqueror = read_file(FixturePath("konqueror-bookmarks.xml"));
    EXPECT_EQ(WriteXbel(Read(konqueror)), AsPugixmlWritesIt(konqueror));
}

TEST(Xbel, AMergeKeepsTheMetadataAndAddsOnlyWhatIsNew)
{
    const std::string fixture
        = AsPugixmlWritesIt(read_file(FixturePath("konqueror-bookmarks.xml")));
    XbelNode root = Read(fixture);
    // Merging a file's own entries must find every one of them, and the next line shows that the
    // tree was not touched along the way.
    EXPECT_EQ(MergeIntoXbel(&root, XbelEntries(root)), 0u);
    EXPECT_EQ(WriteXbel(root), fixture);

    StoreEntry added = Link("Planet KDE <&>", "https://planet.kde.org/", 1);
    added.added = "1583046000";
    added.visited = "1583046001";
    added.modified = "1583046002";
    added.description = "Blogs\x01 of KDE";  // XML holds no control character
    added.keyword = "pk";                    // XBEL keeps no keyword
    // Entries come as a flat list whose levels give the nesting, so the link at level 1 belongs to
    // the folder before it. "Unterlagen" is already there and is reused, which is why only 1 is
    // counted.
    EXPECT_EQ(MergeIntoXbel(&root, { Folder("Unterlagen", 0), added }), 1u);
    const std::string written = WriteXbel(root);
    // The new bookmark goes last in its folder, and that folder is the last in the file, so the
    // written text must end with exactly these lines.
    const std::string expected = "  <bookmark href=\"https://planet.kde.org/\" "
                                 "added=\"2020-03-01T07:00:00Z\" visited=\"2020-03-01T07:00:01Z\" "
                                 "modified=\"2020-03-01T07:00:02Z\">\n"
                                 "   <title>Planet KDE &lt;&amp;&gt;</title>\n"
                                 "   <desc>Blogs of KDE</desc>\n"
                                 "  </bookmark>\n"
                                 " </folder>\n"
                                 "</xbel>\n";
    // Stops the test before the subtraction below could wrap around and make substr throw.
    ASSERT_GE(written.size(), expected.size());
    EXPECT_EQ(written.substr(written.size() - expected.size()), expected);
    // The two closing lines take 11 + 8 = 19 bytes with their line breaks, so everything before
    // the fixture's last 20 bytes lies ahead of the insertion and must be unchanged.
    EXPECT_EQ(written.substr(0, fixture.size() - 20), fixture.substr(0, fixture.size() - 20));
}

TEST(Xbel, TheFilesCharsetIsReadByItsByteOrderMarkOrDeclaration)
{
    const std::string body = "<xbel><bookmark href=\"http://caf\xC3\xA9/\"><title>Caf\xC3\xA9 "
                             "\xE2\x98\x95</title></bookmark></xbel>";
    std::string utf16 = "\xFF\xFE";
    // Each ASCII character becomes its own byte followed by a zero byte, which is its UTF-16LE
    // form behind the FF FE mark.
    for (const char c : std::string("<xbel><bookmark href=\"http://a/\"><title>Ca</title>"
                                    "</bookmark></xbel>")) {
        utf16 += c;
        utf16 += '\0';
    }
    // "Caf\u00E9" as UTF-16LE: the last letter's two bytes after "Ca".
    utf16.insert(utf16.find("C\0a\0") + 4, std::string("f\0\xE9\0", 4));
    const struct {
        const char* what;
        std::string bytes;
        const char* line;
    } cases[] = {
        { "UTF-8", body, "B Caf\xC3\xA9 \xE2\x98\x95 <http://caf\xC3\xA9/>" },
        { "UTF-8 with a mark", "\xEF\xBB\xBF" + body,
            "B Caf\xC3\xA9 \xE2\x98\x95 <http://caf\xC3\xA9/>" },
        { "ISO-8859-1 declared",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><xbel><bookmark "
            "href=\"http://a/\"><title>Caf\xE9</title></bookmark></xbel>",
            "B Caf\xC3\xA9 <http://a/>" },
        { "UTF-16LE with a mark", utf16, "B Caf\xC3\xA9 <http://a/>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Outline(XbelEntries(Read(c.bytes))), Lines { c.line }) << c.what;
}

// Entities are XML's five and character references only: a DOCTYPE's own
// entities are neither loaded from outside nor expanded.
TEST(Xbel, NoEntityIsExpandedAndNoDtdIsLoaded)
{
    // The file really exists, so a parser that followed the SYSTEM identifiers would bring its
    // text into the title and fail the comparison.
    const std::string secret = Scratch("secret.txt");
    write_file(secret, "the secret");
    std::string bytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE xbel SYSTEM \"file://" + secret
        + "\" [\n <!ENTITY secret SYSTEM \"file://" + secret
        + "\">\n <!ENTITY lol \"lol\">\n"
          " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n]>\n"
          "<xbel><bookmark href=\"http://a/?&#x41;&amp;b\"><title>&secret;&lol2;</title>"
          "</bookmark></xbel>\n";
    // The character reference &#x41; turns into "A" and &amp; into "&", while the two entities
    // declared in the DOCTYPE stay in the title as literal text.
    EXPECT_EQ(Outline(XbelEntries(Read(bytes))), Lines { "B &secret;&lol2; <http://a/?A&b>" });
}

TEST(Xbel, FoldersNestedFarDeeperThanTheStackHoldsAreReadWrittenAndMerged)
{
    constexpr uint32 kDepth = 200000;
    std::string bytes = "<xbel>";
    for (uint32 i = 0; i < kDepth; i++)
        bytes += "<folder><title>F</title>";
    bytes += "<bookmark href=\"http://inside/\"><title>Inside</title></bookmark>";
    for (uint32 i = 0; i < kDepth; i++)
        bytes += "</folder>";
    bytes += "</xbel>";
    XbelNode root = Read(bytes);
    const std::vector<StoreEntry> entries = XbelEntries(root);
    ASSERT_EQ(entries.size(), kDepth + 1u);
    EXPECT_EQ(entries.back().level, kDepth);
    // Each of the 200000 folders must be matched inside the one before it; a single miss would add
    // entries and make the count nonzero.
    EXPECT_EQ(MergeIntoXbel(&root, entries), 0u);
    const std::string text = WriteXbel(root);
    // The limit is 20 million bytes. One space more for every level would come to about 20 billion
    // for the opening tags alone.
    EXPECT_LT(text.size(), 100 * kDepth) << "the indentation stops growing somewhere";
    EXPECT_EQ(WriteXbel(Read(text)), text);
}

// The expected reasons include pugixml's own error texts and byte offsets, so they depend on its
// wording. The feed is well-formed and gets past the parser, to be refused for its root element.
TEST(Xbel, WhatIsNotXbelIsRefusedAndNeverWrittenOver)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string why;
    } cases[] = {
        { "bookmarks.html",
            "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" "
            "CONTENT=\"text/html; charset=UTF-8\">\n<DL><p>\n",
            "it is not well-formed XML (Start-end tags mismatch at byte 111)" },
        { "feed.xml", "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel/></rss>",
            "its root element is <rss>, not <xbel>" },
        { "empty.xml", "", "it is not well-formed XML (No document element found at byte 0)" },
        { "text.xml", "just words",
            "it is not well-formed XML (No document element found at byte 10)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Scratch(c.name);
        write_file(path, c.bytes);
        XbelNode root;
        const StoreStatus read = ReadXbelFile(path, &root);
        EXPECT_FALSE(read.Ok());
        EXPECT_EQ(read.message, path + " is not an XBEL bookmark file: " + c.why + ".");
        // The merge must fail with the same message as the read, before anything is written, so
        // the file keeps its bytes.
        EXPECT_EQ(MergeIntoXbelFile(path, { Link("A", "http://a/", 0) }).message, read.message);
        EXPECT_EQ(read_file(path), c.bytes);
    }
}

TEST(Xbel, CandidatesAreKdesBookmarkFilesWhereTheyExist)
{
    const std::string home = Scratch("home");
    // Scratch folders outlive a run, and bookmark files left by an earlier one would break the
    // empty result expected first.
    std::filesystem::remove_all(home);
    const std::string data = Scratch("data");
    std::filesystem::remove_all(data);
    EXPECT_TRUE(XbelCandidates(home, "").empty());
    make_dir(home + "/.local/share/konqueror");
    write_file(home + "/.local/share/konqueror/bookmarks.xml", "<xbel/>");
    EXPECT_EQ(XbelCandidates(home, ""), Lines { home + "/.local/share/konqueror/bookmarks.xml" });
    make_dir(data + "/konqueror");
    write_file(data + "/konqueror/bookmarks.xml", "<xbel/>");
    // The data folder's file comes before the one under the home folder, and both are listed when
    // both exist.
    EXPECT_EQ(XbelCandidates(home, data),
        (Lines {
            data + "/konqueror/bookmarks.xml", home + "/.local/share/konqueror/bookmarks.xml" }));
    // A relative data folder contributes no candidate, so the count is back to one.
    EXPECT_EQ(XbelCandidates(home, "relative/data").size(), 1u);

    // The user's own, with XDG_DATA_HOME and without.
    const std::string own = std::string(user_home_folder()) + "/.local/share/konqueror";
    // Deletes and remakes the konqueror folder under whatever home user_home_folder() gives, so
    // the tests must run with a home they may change.
    std::filesystem::remove_all(own);
    // An inherited value would add a candidate of its own and upset the empty result below.
    unsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(XbelCandidates().empty());
    make_dir(own);
    write_file(own + "/bookmarks.xml", "<xbel/>");
    EXPECT_EQ(XbelCandidates(), Lines { own + "/bookmarks.xml" });
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    EXPECT_EQ(
        XbelCandidates(), (Lines { data + "/konqueror/bookmarks.xml", own + "/bookmarks.xml" }));
    // The environment belongs to the whole process, so the variable is cleared for the tests that
    // run afterwards.
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
