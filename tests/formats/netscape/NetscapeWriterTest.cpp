// The file as the browsers write it, and read back as written.
#include <gtest/gtest.h>

#include <netscape/NetscapeReader.h>
#include <netscape/NetscapeTree.h>
#include <netscape/NetscapeWriter.h>

#include "NetscapeFixtures.h"

using namespace gftest;

namespace {

NetscapeEntry Entry(NetscapeEntry::Kind kind, std::string title, std::string url = "")
{
    NetscapeEntry entry;
    entry.kind = kind;
    entry.title = std::move(title);
    entry.url = std::move(url);
    return entry;
}

TEST(NetscapeWriter, TheStandardShape)
{
    NetscapeNode root;
    NetscapeNode folder { Entry(NetscapeEntry::kFolder, "Work & <play>"), {} };
    folder.entry.description = "Things \"to do\"";
    folder.entry.SetAttribute("ADD_DATE", "1700000000");
    NetscapeNode link { Entry(NetscapeEntry::kBookmark, "Wiki", "http://wiki/?a=1&b=\"2\""), {} };
    link.entry.SetAttribute("ADD_DATE", "1700000001");
    link.entry.SetAttribute("SHORTCUTURL", "w");
    link.entry.description = "The team's";
    folder.children.push_back(std::move(link));
    root.children.push_back(std::move(folder));
    root.children.push_back({ Entry(NetscapeEntry::kSeparator, ""), {} });
    root.children.push_back({ Entry(NetscapeEntry::kBookmark, "Top", "http://top/"), {} });

    EXPECT_EQ(WriteNetscapeFile(root),
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
        "<!-- This is an automatically generated file.\n"
        "     It will be read and overwritten.\n"
        "     DO NOT EDIT! -->\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
        "<TITLE>Bookmarks</TITLE>\n"
        "<H1>Bookmarks</H1>\n"
        "<DL><p>\n"
        "    <DT><H3 ADD_DATE=\"1700000000\">Work &amp; &lt;play&gt;</H3>\n"
        "    <DD>Things &quot;to do&quot;\n"
        "    <DL><p>\n"
        "        <DT><A HREF=\"http://wiki/?a=1&amp;b=&quot;2&quot;\" ADD_DATE=\"1700000001\" "
        "SHORTCUTURL=\"w\">Wiki</A>\n"
        "        <DD>The team's\n"
        "    </DL><p>\n"
        "    <HR>\n"
        "    <DT><A HREF=\"http://top/\">Top</A>\n"
        "</DL><p>\n");
}

TEST(NetscapeWriter, TextThatIsNotUtf8IsTakenAsWindows1252)
{
    NetscapeNode root;
    root.children.push_back(
        { Entry(NetscapeEntry::kBookmark, "Caf\xE9 \x96 Bar", "http://x/"), {} });
    const std::string text = WriteNetscapeFile(root);
    EXPECT_NE(text.find(">Caf\xC3\xA9 \xE2\x80\x93 Bar</A>"), std::string::npos) << text;
}

TEST(NetscapeWriter, EveryFixtureReadsBackAsItWasRead)
{
    for (const char* name : { "firefox.html", "chrome.html", "safari.html", "service.html" }) {
        std::vector<NetscapeEntry> first;
        ASSERT_TRUE(ReadNetscapeEntries(Fixture(name), &first)) << name;
        std::vector<NetscapeEntry> second;
        ASSERT_TRUE(ReadNetscapeEntries(WriteNetscapeFile(BuildNetscapeTree(first)), &second))
            << name;
        EXPECT_EQ(Outline(second), Outline(first)) << name;
        ASSERT_EQ(second.size(), first.size());
        for (size_t i = 0; i < first.size(); i++) {
            EXPECT_EQ(second[i].description, first[i].description) << name << " " << i;
            EXPECT_EQ(second[i].attributes, first[i].attributes) << name << " " << i;
        }
    }
}

}  // namespace
