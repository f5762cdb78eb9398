// The Opera hotlist's codec: read to the exact entries, written back byte for
// byte, merged into by the single-file stores' rules, and refused whole when
// it is no hotlist.
#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <opera/Hotlist.h>

#include "TestFiles.h"
#include "TestScratch.h"
#include "filestore/EntryOutline.h"

using namespace gftest;
using Lines = std::vector<std::string>;

namespace {

std::string FixturePath(const std::string& name)
{
    return std::string(GLEANFOLD_OPERA_FIXTURES) + "/" + name;
}

std::string Scratch(const std::string& name)
{
    const std::string folder = test_scratch_root() + "/hotlist";
    make_dir(folder);
    return folder + "/" + name;
}

HotlistNode Read(const std::string& bytes)
{
    HotlistNode root;
    std::string why;
    EXPECT_TRUE(ReadHotlist(bytes, &root, &why)) << why;
    return root;
}

TEST(Hotlist, AnOpera9HotlistIsReadToItsExactEntriesWithTheTrashUnticked)
{
    HotlistNode root;
    const StoreStatus status = ReadHotlistFile(FixturePath("opera9.adr"), &root);
    ASSERT_TRUE(status.Ok()) << status.message;
    EXPECT_EQ(Outline(HotlistEntries(root)),
        (Lines {
            "D Trash added=1195777404 (unticked)",
            "  B Old news <http://news.example.org/old> added=1195777500 (unticked)",
            "D Opera added=1195777404",
            "  B Download Opera <http://www.opera.com/download/> added=1195777404 "
            "visited=1196012345",
            "  B My Opera Community <http://my.opera.com/community/> desc=Blogs, photo "
            "albums\nand forums added=1195777404 keyword=myo",
            "  B Opera Web Mail <http://webmail.opera.com/> added=1195777404",
            "B Google <http://www.google.com/search?q=%s> added=1197000000 visited=1199999999 "
            "keyword=g",
            "D Réseau & outils desc=Things for the network added=1198000000",
            "  D Deeper added=1198000001",
            "    B Каталог = список <http://example.ru/?a=1&b=2> added=1198000002",
            "  B Same title <http://same.example/>",
            "  B Same title <http://same.example/>",
        }));
    // What only a rewrite needs stays in the tree: the separator, the
    // personal bar's and the panel's keys, Opera's own unknown keys.
    const HotlistNode& opera = root.children[1];
    ASSERT_EQ(opera.children.size(), 4u);
    EXPECT_EQ(opera.children[2].kind, HotlistNode::kSeparator);
    EXPECT_EQ(opera.children[2].record, "#SEPERATOR");
    EXPECT_EQ(opera.Value("ON PERSONALBAR"), "YES");
    EXPECT_EQ(opera.children[1].Value("PANEL_POS"), "1");
    EXPECT_EQ(opera.children[3].Value("PARTNERID"), "opera-mail");
    EXPECT_TRUE(root.children[0].IsTrash());
    EXPECT_FALSE(opera.IsTrash());
}

TEST(Hotlist, AHotlistWithoutAnEncodingIsReadAsWindows1252)
{
    HotlistNode root;
    const StoreStatus status = ReadHotlistFile(FixturePath("opera6.adr"), &root);
    ASSERT_TRUE(status.Ok()) << status.message;
    EXPECT_EQ(Outline(HotlistEntries(root)),
        (Lines { "D Cafés added=1000000000",
            "  B Menü € Preise <http://cafe.example/> visited=1000000100" }));
    // A byte that is no UTF-8 in a file that says it is: taken as windows-1252.
    const HotlistNode broken = Read("Opera Hotlist version 2.0\nOptions: encoding = utf8, "
                                    "version=3\n\n#URL\n\tNAME=Caf\xE9\n\tURL=http://a/\n\n");
    EXPECT_EQ(Outline(HotlistEntries(broken)), Lines { "B Café <http://a/>" });
}

TEST(Hotlist, WritingIsByteStableAndKeepsWhatOperaWroteAsItWas)
{
    for (const char* name : { "opera9.adr", "opera6.adr" }) {
        SCOPED_TRACE(name);
        const std::string fixture = read_file(FixturePath(name));
        const std::string written = WriteHotlist(Read(fixture));
        EXPECT_EQ(WriteHotlist(Read(written)), written);
        EXPECT_EQ(Outline(HotlistEntries(Read(written))), Outline(HotlistEntries(Read(fixture))));
    }
    // A file in Opera 9's own shape comes back unchanged, to the byte.
    const std::string opera9 = read_file(FixturePath("opera9.adr"));
    EXPECT_EQ(WriteHotlist(Read(opera9)), opera9);
}

// Whatever a value holds, each of its line breaks becomes Opera's 0x02 0x02,
// so no text of a title or description can start a record, a key or a "-".
TEST(Hotlist, ALineBreakInAValueIsWrittenAsOperaWritesOneAndNeverStartsALine)
{
    const std::vector<StoreEntry> entries = [] {
        StoreEntry link = Link("two\nlines", "http://a.example/", 0);
        link.description = "first\nsecond\r\nthird\rfourth\n\tURL=http://evil.example/\n-\n#URL";
        link.keyword = "k\n";
        return std::vector<StoreEntry> { Folder("F\n-", 0), link };
    }();
    HotlistNode root;
    EXPECT_EQ(MergeIntoHotlist(&root, entries), 2u);
    const std::string text = WriteHotlist(root);
    EXPECT_NE(text.find("\tDESCRIPTION=first\x02\x02second\x02\x02third\x02\x02"
                        "fourth\x02\x02\tURL=http://evil.example/\x02\x02-\x02\x02#URL\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\tNAME=F\x02\x02-\n"), std::string::npos);
    EXPECT_EQ(Outline(HotlistEntries(Read(text))),
        (Lines { "D F\n-",
            "B two\nlines <http://a.example/> desc=first\nsecond\nthird\nfourth\n\tURL=http://"
            "evil.example/\n-\n#URL keyword=k\n" }));
    // Exported again, the same entries are found again, line breaks and all.
    HotlistNode again = Read(text);
    EXPECT_EQ(MergeIntoHotlist(&again, entries), 0u);
}

TEST(Hotlist, AMergeKeepsEveryRecordAsItWasAndAddsOnlyWhatIsNew)
{
    const std::string fixture = read_file(FixturePath("opera9.adr"));
    HotlistNode root = Read(fixture);
    // What the list would export of the file itself: all but the unticked trash.
    std::vector<StoreEntry> ticked;
    for (const StoreEntry& entry : HotlistEntries(root)) {
        if (!entry.unticked)
            ticked.push_back(entry);
    }
    EXPECT_EQ(MergeIntoHotlist(&root, ticked), 0u);
    EXPECT_EQ(WriteHotlist(root), fixture);

    StoreEntry added = Link("Opera Desktop Team", "http://my.opera.com/desktopteam/", 1);
    added.added = "1200000000";
    added.modified = "1200000001";  // a hotlist keeps no such date
    added.keyword = "odt";
    EXPECT_EQ(MergeIntoHotlist(&root, { Folder("Opera", 0), added, Folder("Trash", 0) }), 2u);
    // The new record goes last in the Opera folder with the next free ID; the
    // trash is never merged into, so "Trash" is a folder of its own.
    std::string expected = fixture;
    const std::string closing = "\tUNIQUEID=3F2A6C0E9B1D11DC8C42C5A9E6F2B007\n\n-\n\n";
    const size_t at = expected.find(closing) + closing.size() - 3;
    expected.insert(at,
        "#URL\n\tID=15\n\tNAME=Opera Desktop Team\n\tURL=http://my.opera.com/desktopteam/\n"
        "\tCREATED=1200000000\n\tSHORT NAME=odt\n\n");
    expected += "#FOLDER\n\tID=16\n\tNAME=Trash\n\n-\n\n";
    EXPECT_EQ(WriteHotlist(root), expected);
}

TEST(Hotlist, FoldersNestedFarDeeperThanTheStackHoldsAreReadWrittenAndMerged)
{
    constexpr uint32 kDepth = 200000;
    std::vector<StoreEntry> entries;
    for (uint32 level = 0; level < kDepth; level++)
        entries.push_back(Folder("F", level));
    entries.push_back(Link("Inside", "http://inside/", kDepth));
    HotlistNode root;
    EXPECT_EQ(MergeIntoHotlist(&root, entries), kDepth + 1);
    const std::string text = WriteHotlist(root);
    HotlistNode again = Read(text);
    const std::vector<StoreEntry> read = HotlistEntries(again);
    ASSERT_EQ(read.size(), kDepth + 1u);
    EXPECT_EQ(read.back().level, kDepth);
    EXPECT_EQ(read.back().url, "http://inside/");
    EXPECT_EQ(MergeIntoHotlist(&again, entries), 0u);
    EXPECT_EQ(WriteHotlist(again), text);
}

TEST(Hotlist, WhatIsNoHotlistIsRefusedAndNeverWrittenOver)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "bookmarks.html", "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n" },
        { "empty.adr", "" },
        { "contacts.txt", "Opera Contacts\n#CONTACT\n\tNAME=x\n" },
        { "lower.adr", "opera hotlist version 2.0\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Scratch(c.name);
        write_file(path, c.bytes);
        HotlistNode root;
        const StoreStatus read = ReadHotlistFile(path, &root);
        EXPECT_FALSE(read.Ok());
        EXPECT_EQ(read.message,
            path + " is not an Opera hotlist: it does not begin with \"Opera Hotlist version\".");
        const StoreStatus merged = MergeIntoHotlistFile(path, { Link("A", "http://a/", 0) });
        EXPECT_EQ(merged.message, read.message);
        EXPECT_EQ(read_file(path), c.bytes);
        for (const std::string& left : folder_names(Scratch("")))
            EXPECT_NE(left[0], '.') << "a temporary file was left: " << left;
    }
}

TEST(Hotlist, AMergeIntoAFileMakesItOrReplacesTheFileALinkNames)
{
    const std::string made = Scratch("made.adr");
    std::filesystem::remove(made);
    ASSERT_TRUE(MergeIntoHotlistFile(made, { Folder("A", 0), Link("B", "http://b/", 1) }).Ok());
    EXPECT_EQ(read_file(made),
        "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n#FOLDER\n\tID=1\n"
        "\tNAME=A\n\n#URL\n\tID=2\n\tNAME=B\n\tURL=http://b/\n\n-\n\n");

    const std::string link = Scratch("link.adr");
    std::filesystem::remove(link);
    make_link("made.adr", link);
    ASSERT_TRUE(MergeIntoHotlistFile(link, { Link("C", "http://c/", 0) }).Ok());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(read_file(made).find("\tNAME=C\n"), std::string::npos);
}

}  // namespace
