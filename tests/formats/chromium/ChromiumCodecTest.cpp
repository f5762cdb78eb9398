// The Bookmarks file's codec: what it reads, what it refuses, the checksum,
// what a rewrite keeps, and the merge of incoming entries.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/writer.h>

#include <chromium/ChromiumIds.h>
#include <chromium/ChromiumJson.h>
#include <chromium/ChromiumProfile.h>
#include <chromium/ChromiumTree.h>

#include "ChromiumFixtures.h"

using namespace gftest;

namespace {

ChromiumStore Parsed(const std::string& bytes)
{
    ChromiumStore store;
    const ChromiumResult result = ParseChromiumBookmarks(bytes, "Bookmarks", &store);
    EXPECT_TRUE(result.Ok()) << result.message;
    return store;
}

// Compact JSON with the members in their order: two files give the same text
// exactly when they hold the same values in the same order.
std::string Canonical(const std::string& bytes, bool dropChecksum)
{
    rapidjson::Document document;
    document.Parse(bytes.data(), bytes.size());
    EXPECT_FALSE(document.HasParseError());
    if (dropChecksum && document.IsObject())
        document.EraseMember("checksum");
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}

}  // namespace

// Chromium's own file, made by its first-run import of fixtures/first-run.html:
// every title and URL as it holds them, its dates in the record's units, and
// the checksum it wrote is the one computed here.
TEST(ChromiumCodec, ReadsTheFileChromiumWroteAndComputesItsChecksum)
{
    const ChromiumStore store = Parsed(ChromiumFixture("first-run/Bookmarks"));
    const std::vector<ChromiumEntry> entries = FlattenChromiumStore(store);
    EXPECT_EQ(Outline(entries), FirstRunOutline());
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(entries[1].added, "1700000001");
    EXPECT_EQ(entries[3].url.size(), 2000u);
    EXPECT_EQ(store.storedChecksum, "7da40f3914b00a82435a2361e8b3628d");
    EXPECT_EQ(ChromiumChecksum(store), store.storedChecksum);
}

// Each part of the checksum counts: a title, a URL or an id changed, or the
// order of two bookmarks, gives another one.
TEST(ChromiumCodec, TheChecksumChangesWithEveryPartItCovers)
{
    const std::string bytes = ChromiumFixture("first-run/Bookmarks");
    const std::string stored = Parsed(bytes).storedChecksum;
    struct Change {
        const char* what;
        void (*apply)(ChromiumStore&);
    };
    const Change changes[] = {
        { "title", [](ChromiumStore& s) { s.roots[kBookmarkBar].children[0]->name += "!"; } },
        { "url", [](ChromiumStore& s) { s.roots[kBookmarkBar].children[0]->url += "x"; } },
        { "id", [](ChromiumStore& s) { s.roots[kBookmarkBar].children[0]->id = "99"; } },
        { "root title", [](ChromiumStore& s) { s.roots[kMobileBookmarks].name = "Mobile"; } },
        { "order",
            [](ChromiumStore& s) {
                std::swap(s.roots[kBookmarkBar].children[0], s.roots[kBookmarkBar].children[1]);
            } },
    };
    for (const Change& change : changes) {
        ChromiumStore store = Parsed(bytes);
        change.apply(store);
        EXPECT_NE(ChromiumChecksum(store), stored) << change.what;
    }
}

TEST(ChromiumCodec, RefusesWhatIsNotAWholeBookmarksFileAndSaysWhy)
{
    const std::string whole = ChromiumFixture("kept/Bookmarks");
    struct Case {
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        { whole.substr(0, whole.size() / 2), "breaks off" },
        { whole.substr(0, whole.size() - 2), "breaks off" },
        { "", "breaks off" },
        { "[1, 2]", "top value is not an object" },
        { R"({"version": 2, "roots": {}})", "\"version\": 1" },
        { R"({"version": 1})", "no \"roots\"" },
        { R"({"version": 1, "roots": {"bookmark_bar": {"type": "folder", "children": []}}})",
            "no \"other\"" },
        { "{\"version\": 1, \"roots\": {\"bookmark_bar\": {\"type\": \"folder\", \"name\": "
          "\"\xff\"}}}",
            "wrong at byte" },
        // A surrogate written as UTF-8, and an overlong form in a key the codec does not know.
        { "{\"version\": 1, \"roots\": {\"bookmark_bar\": {\"type\": \"folder\", \"name\": "
          "\"a\xed\xa0\x80\"}}}",
            "wrong at byte" },
        { "{\"version\": 1, \"roots\": {}, \"x\xc0\xaf\": 1}", "wrong at byte" },
        { R"({"version": 1, "roots": {"bookmark_bar": {"type": "folder", "children": [{"id": "4", "type": "note"}]},
              "other": {"type": "folder", "children": []}}})",
            "neither a \"url\" nor a \"folder\"" },
        { R"({"version": 1, "roots": {"bookmark_bar": {"type": "folder", "children": [{"id": "4", "type": "url"}]},
              "other": {"type": "folder", "children": []}}})",
            "has no URL" },
        // One key twice would be read as one member and written back as two.
        { R"({"version": 1, "roots": {"bookmark_bar": {"type": "folder", "children": []},
              "other": {"type": "folder", "children": [], "children": [{"id": "9", "type": "url", "url": "http://x/"}]}}})",
            "holds \"children\" twice" },
        { R"({"version": 1, "roots": {"bookmark_bar": {"type": "folder", "children": []},
              "other": {"type": "folder", "children": []}, "other": {"type": "folder"}}})",
            "roots hold \"other\" twice" },
        { R"({"version": 1, "version": 1, "roots": {}})", "holds \"version\" twice" },
        // A byte below 0x20 inside a string, or outside one but as white space.
        { "{\"version\": 1, \"roots\": {\"bookmark_bar\": {\"type\": \"folder\", \"date_\x1b\": "
          "0}}}",
            "control character at byte 66" },
        { "{\"version\": 1, \"roots\": {\"other\": {\"type\": \"folder\", \"name\": \"a\tb\"}}}",
            "control character at byte" },
        { "{\"version\": 1,\x0c\"roots\": {}}", "control character at byte 14" },
        // Half a UTF-16 pair as an escape would be read as bytes that are no UTF-8.
        { R"({"version": 1, "roots": {"other": {"type": "folder", "name": "a\udd29"}}})",
            "half a UTF-16 pair, with no other half, at byte 63" },
        { R"({"version": 1, "roots": {"other": {"type": "folder", "x\uD83D": 1}}})",
            "half a UTF-16 pair" },
        { R"({"version": 1, "roots": {"other": {"type": "folder", "name": "\ud83d\u0041"}}})",
            "half a UTF-16 pair" },
    };
    for (const Case& c : cases) {
        ChromiumStore store;
        const ChromiumResult result = ParseChromiumBookmarks(c.bytes, "/p/Bookmarks", &store);
        EXPECT_FALSE(result.Ok()) << c.bytes.substr(0, 80);
        EXPECT_NE(result.message.find("/p/Bookmarks"), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(c.why), std::string::npos) << result.message;
    }
}

// Members the codec does not know (meta_info, sync_metadata, anything newer)
// come back with their values and in their places; only the checksum is new.
TEST(ChromiumCodec, ARewriteKeepsEveryMemberInItsPlace)
{
    const std::string bytes = ChromiumFixture("kept/Bookmarks");
    const std::string written = EncodeChromiumBookmarks(Parsed(bytes));
    EXPECT_EQ(Canonical(written, true), Canonical(bytes, true));
    EXPECT_EQ(Parsed(written).storedChecksum, ChromiumChecksum(Parsed(bytes)));
}

// A whole UTF-16 pair as escapes is the character it stands for.
TEST(ChromiumCodec, ReadsAPairOfEscapesAsOneCharacter)
{
    std::string bytes = ChromiumFixture("kept/Bookmarks");
    const size_t name = bytes.find("\"name\": \"");
    ASSERT_NE(name, std::string::npos);
    bytes.insert(name + 9, "\\ud83d\\ude80 ");
    const ChromiumStore store = Parsed(bytes);
    const std::vector<ChromiumEntry> entries = FlattenChromiumStore(store);
    bool found = false;
    for (const ChromiumEntry& entry : entries)
        found = found || entry.title.rfind("\xf0\x9f\x9a\x80 ", 0) == 0;
    EXPECT_TRUE(found);
}

// Titles and URLs come back byte for byte, whatever must be escaped in them
// and wherever it stands in the text; the file stays JSON another parser reads.
TEST(ChromiumCodec, TextsThatNeedEscapesComeBackAsTheyWere)
{
    const std::string texts[] = {
        "plain",
        "",
        "\"quoted\"",
        "back\\slash\\",
        "\x01\x1f control at the start and the end\n",
        "tab\tand\rreturn",
        "d\xc3\xa9j\xc3\xa0 vu \xe2\x80\x94 \xf0\x9f\x93\x9a & < > '",
        "\\\"\x7f/\\u0041",
        "\\udc00 \xf0\x9f\x98\x80 a backslash before what looks like an escape",
        std::string(2000, 'x') + "\"" + std::string(17, 'y'),
    };
    ChromiumStore store = NewChromiumStore();
    std::vector<ChromiumEntry> entries;
    for (const std::string& text : texts)
        entries.push_back({ false, 0, text, "https://example.org/" + text, "", "", "" });
    ASSERT_EQ(MergeIntoChromiumStore(&store, entries).added, std::size(texts));
    const std::string written = EncodeChromiumBookmarks(store);
    rapidjson::Document document;
    document.Parse(written.data(), written.size());
    EXPECT_FALSE(document.HasParseError()) << document.GetErrorOffset();
    const std::vector<ChromiumEntry> read = FlattenChromiumStore(Parsed(written));
    std::vector<std::string> titles, urls;
    for (const ChromiumEntry& entry : read) {
        if (!entry.isFolder) {
            titles.push_back(entry.title);
            urls.push_back(entry.url);
        }
    }
    ASSERT_EQ(titles.size(), std::size(texts));
    for (size_t i = 0; i < std::size(texts); i++) {
        EXPECT_EQ(titles[i], texts[i]) << i;
        EXPECT_EQ(urls[i], "https://example.org/" + texts[i]) << i;
    }
}

TEST(ChromiumCodec, DatesAreTheRecordsSecondsSince1970)
{
    struct Case {
        int64_t microseconds;
        const char* seconds;
    };
    const Case cases[] = {
        { 13344473601000000, "1700000001" },
        { 13344473601999999, "1700000001" },
        { 11644473601000000, "1" },
        { 11644473600000000, "" },  // 1970 itself: the record's "none"
        { 0, "" },
        { 12000, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChromiumTimeToSeconds(c.microseconds), c.seconds) << c.microseconds;
    EXPECT_EQ(ChromiumTimeFromSeconds("1700000001"), 13344473601000000);
    for (const char* none : { "", "0", "-5", "12x", "99999999999999999999" })
        EXPECT_EQ(ChromiumTimeFromSeconds(none), 0) << none;
}

TEST(ChromiumMerge, FollowsTheMergeRules)
{
    struct Case {
        const char* name;
        std::vector<std::string> existing;
        std::vector<std::string> incoming;
        std::vector<std::string> after;  // Bookmarks bar and Other bookmarks only
        size_t added;
        std::vector<size_t> unwritable = {};  // the incoming entries told, not written
    };
    const Case cases[] = {
        { "same title and URL in the same folder is the same bookmark",
            { "D Bookmarks bar", "  B A <https://a/>" },
            { "D Bookmarks bar", "  B A <https://a/>" },
            { "D Bookmarks bar", "  B A <https://a/>", "D Other bookmarks" }, 0 },
        { "each existing bookmark answers for one incoming entry",
            { "D Bookmarks bar", "  B A <https://a/>" },
            { "D Bookmarks bar", "  B A <https://a/>", "  B A <https://a/>" },
            { "D Bookmarks bar", "  B A <https://a/>", "  B A <https://a/>", "D Other bookmarks" },
            1 },
        { "two identical incoming entries are two", {},
            { "D Bookmarks bar", "  B A <https://a/>", "  B A <https://a/>" },
            { "D Bookmarks bar", "  B A <https://a/>", "  B A <https://a/>", "D Other bookmarks" },
            2 },
        { "a different title or URL is another bookmark",
            { "D Bookmarks bar", "  B A <https://a/>" },
            { "D Bookmarks bar", "  B A <https://b/>", "  B B <https://a/>" },
            { "D Bookmarks bar", "  B A <https://a/>", "  B A <https://b/>", "  B B <https://a/>",
                "D Other bookmarks" },
            2 },
        { "a folder of the same title at the same place is merged into",
            { "D Bookmarks bar", "  D F", "    B A <https://a/>" },
            { "D Bookmarks bar", "  D F", "    B A <https://a/>", "    B C <https://c/>", "  D F",
                "    B D <https://d/>" },
            { "D Bookmarks bar", "  D F", "    B A <https://a/>", "    B C <https://c/>",
                "    B D <https://d/>", "D Other bookmarks" },
            2 },
        { "a folder the merge has just made takes in a later one of its title", {},
            { "D Bookmarks bar", "  D F", "    B A <https://a/>", "  D F", "    B A <https://a/>",
                "    B B <https://b/>" },
            { "D Bookmarks bar", "  D F", "    B A <https://a/>", "    B A <https://a/>",
                "    B B <https://b/>", "D Other bookmarks" },
            4 },
        { "a folder of the same title elsewhere is another",
            { "D Bookmarks bar", "  D F", "D Other bookmarks" },
            { "D Bookmarks bar", "  D G", "    D F" },
            { "D Bookmarks bar", "  D F", "  D G", "    D F", "D Other bookmarks" }, 2 },
        { "what lies outside the roots goes into Other bookmarks", {},
            { "B Loose <https://l/>", "D Mine", "  B In <https://i/>", "D Other bookmarks",
                "  B O <https://o/>" },
            { "D Bookmarks bar", "D Other bookmarks", "  B Loose <https://l/>", "  D Mine",
                "    B In <https://i/>", "  B O <https://o/>" },
            4 },
        { "a URL without a scheme is not written, and told", {},
            { "D Bookmarks bar", "  B No scheme <www.example.com>", "  B Empty <>",
                "  B Kept <mailto:a@b.example>" },
            { "D Bookmarks bar", "  B Kept <mailto:a@b.example>", "D Other bookmarks" }, 1,
            { 1, 2 } },
        { "the same tree twice adds nothing",
            { "D Bookmarks bar", "  D F", "    B A <https://a/>", "    B A <https://a/>",
                "  B A <https://a/>" },
            { "D Bookmarks bar", "  D F", "    B A <https://a/>", "    B A <https://a/>",
                "  B A <https://a/>" },
            { "D Bookmarks bar", "  D F", "    B A <https://a/>", "    B A <https://a/>",
                "  B A <https://a/>", "D Other bookmarks" },
            0 },
    };
    for (const Case& c : cases) {
        ChromiumStore store = StoreOf(c.existing);
        const ChromiumMergeCounts counts = MergeIntoChromiumStore(&store, Entries(c.incoming));
        std::vector<std::string> after = Outline(FlattenChromiumStore(store));
        after.pop_back();  // Mobile bookmarks
        EXPECT_EQ(after, c.after) << c.name;
        EXPECT_EQ(counts.added, c.added) << c.name;
        EXPECT_EQ(counts.unwritable, c.unwritable) << c.name;
    }
}

// Every node of a written file has an id and a GUID of its own, the new ones
// version 4 UUIDs, and a date added; ids and GUIDs that clash are replaced,
// and the file checks out.
TEST(ChromiumMerge, EveryNodeHasItsOwnIdGuidAndDate)
{
    std::string bytes = ChromiumFixture("kept/Bookmarks");
    // Two nodes that clash with the first: its id and its GUID.
    const std::string clash = R"({ "id": "7", "guid": "6F1C2A8E-35D0-4B8E-9A51-0C7E2B9D4A11",
        "name": "Clash", "type": "url", "url": "https://clash/" }, )";
    bytes.insert(bytes.find("{", bytes.find("\"children\"")), clash);
    ChromiumStore store = Parsed(bytes);
    MergeIntoChromiumStore(&store,
        Entries({ "D Bookmarks bar", "  D New", "    B N <https://n/>", "  B M <https://m/>" }));
    const std::string written = EncodeChromiumBookmarks(store);
    const ChromiumStore read = Parsed(written);
    EXPECT_EQ(read.storedChecksum, ChromiumChecksum(read));
    std::set<std::string> ids, guids;
    size_t nodes = 0;
    std::vector<const ChromiumNode*> pending;
    for (const ChromiumNode& root : read.roots)
        pending.push_back(&root);
    while (!pending.empty()) {
        const ChromiumNode* node = pending.back();
        pending.pop_back();
        nodes++;
        EXPECT_TRUE(ids.insert(node->id).second) << node->name << " " << node->id;
        EXPECT_TRUE(guids.insert(node->guid).second) << node->name;
        EXPECT_TRUE(IsChromiumGuid(node->guid)) << node->name;
        EXPECT_GT(node->dateAdded, 0) << node->name;
        if (node->name == "New" || node->name == "N" || node->name == "M") {
            EXPECT_EQ(node->guid[14], '4') << node->name;
        }
        for (const auto& child : node->children)
            pending.push_back(child.get());
    }
    EXPECT_EQ(nodes, 3u + 3u + 1u + 3u);
}

// A nesting far deeper than the stack holds is merged, written, read and freed
// without recursion.
TEST(ChromiumMerge, AHundredThousandLevelsGoThroughWhole)
{
    constexpr uint32_t kDepth = 100000;
    std::vector<ChromiumEntry> entries(kDepth + 1);
    for (uint32_t level = 0; level < kDepth; level++) {
        entries[level].isFolder = true;
        entries[level].level = level;
        entries[level].title = level == 0 ? "Bookmarks bar" : "F";
    }
    entries[kDepth].level = kDepth;
    entries[kDepth].title = "Deepest";
    entries[kDepth].url = "https://deep/";
    ChromiumStore store = NewChromiumStore();
    EXPECT_EQ(MergeIntoChromiumStore(&store, entries).added, kDepth);
    const ChromiumStore read = Parsed(EncodeChromiumBookmarks(store));
    const std::vector<ChromiumEntry> back = FlattenChromiumStore(read);
    ASSERT_EQ(back.size(), kDepth + 3);
    EXPECT_EQ(back[kDepth].title, "Deepest");
    EXPECT_EQ(back[kDepth].level, kDepth);
}
