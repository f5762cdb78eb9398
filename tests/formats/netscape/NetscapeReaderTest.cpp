// The reader against files in each producer's shape, and against the tag soup
// that real exports hold.
#include <gtest/gtest.h>

#include <netscape/NetscapeCharset.h>
#include <netscape/NetscapeReader.h>

#include "NetscapeFixtures.h"

using namespace gftest;

namespace {

std::vector<NetscapeEntry> Read(const std::string& text)
{
    std::vector<NetscapeEntry> entries;
    EXPECT_TRUE(ReadNetscapeEntries(text, &entries)) << text;
    return entries;
}

std::vector<NetscapeEntry> ReadFixture(const std::string& name)
{
    return Read(DecodeBookmarkBytes(Fixture(name)));
}

using Lines = std::vector<std::string>;

TEST(NetscapeReader, FirefoxExport)
{
    const std::vector<NetscapeEntry> entries = ReadFixture("firefox.html");
    // The folder's description <DD> comes between its heading and its list,
    // which the parser then puts inside the <DD>: the entries still belong to it.
    EXPECT_EQ(Outline(entries),
        (Lines {
            "B Search & find <https://search.example/?q=%s&lang=en>",
            "--",
            "D Reading",
            "  B A paper on cafés <https://paper.example/a?x=1&y=2>",
            "  B Recent Tags <place:type=6&sort=14&maxResults=10>",
            "D Bookmarks Toolbar",
            "  B Bookmarklet <javascript:(function(){if(a<b&&b>c)alert('x')})()>",
        }));
    const NetscapeEntry& search = entries[0];
    EXPECT_EQ(search.description, "Where every day starts");
    EXPECT_EQ(search.Attribute("ADD_DATE"), "1700000001");
    EXPECT_EQ(search.Attribute("LAST_MODIFIED"), "1700000002");
    EXPECT_EQ(search.Attribute("SHORTCUTURL"), "s");
    EXPECT_EQ(search.Attribute("TAGS"), "search,daily");
    EXPECT_EQ(search.Attribute("ICON").substr(0, 22), "data:image/png;base64,");
    EXPECT_EQ(entries[2].description, "Long reads for the weekend");
    EXPECT_EQ(entries[2].Attribute("LAST_MODIFIED"), "1700000011");
    EXPECT_EQ(entries[5].Attribute("PERSONAL_TOOLBAR_FOLDER"), "true");
}

TEST(NetscapeReader, ChromeAndSafariExports)
{
    EXPECT_EQ(Outline(ReadFixture("chrome.html")),
        (Lines {
            "D Bookmarks bar",
            "  B Mail <https://mail.example/>",
            "  D Work",
            "    B Wiki <https://wiki.example/>",
            "D Other bookmarks",
            "  B News <https://news.example/>",
        }));
    // No DOCTYPE and no top-level list: the folders stand straight after the <H1>.
    EXPECT_EQ(Outline(ReadFixture("safari.html")),
        (Lines {
            "D BookmarksBar",
            "  B Start <https://apple.example/>",
            "D Favourites",
            "  B Maps <https://maps.example/>",
            "D Reading List",
            "  B An essay <https://essay.example/>",
        }));
}

TEST(NetscapeReader, OldNetscapeAndExplorerExportsInTheirCharsets)
{
    const std::vector<NetscapeEntry> netscape = ReadFixture("netscape4.html");
    EXPECT_EQ(Outline(netscape),
        (Lines {
            "D Café links",
            "  B Le Café – Paris <http://cafe.example/>",
            "B Home <http://home.example/>",
        }));
    EXPECT_EQ(netscape[1].description, "Open late");
    EXPECT_EQ(netscape[1].Attribute("LAST_VISIT"), "933000002");
    EXPECT_EQ(netscape[0].Attribute("FOLDED"), "");
    EXPECT_EQ(Outline(ReadFixture("ie-utf16.html")),
        (Lines {
            "D Links",
            "  B Free Hotmail – été <http://msn.example/>",
            "B Radio Station Guide <http://radio.example/>",
        }));
    EXPECT_EQ(Outline(ReadFixture("declared-koi8r.html")),
        (Lines { "B Новости <http://news.example/>" }));
}

TEST(NetscapeReader, BookmarkServiceExport)
{
    const std::vector<NetscapeEntry> entries = ReadFixture("service.html");
    // Unescaped tags in titles: their text stays, as a browser shows it.
    EXPECT_EQ(Outline(entries),
        (Lines {
            "B One bold title <https://one.example/>",
            "B Use std::vector well <https://two.example/>",
            "B Microsecond date <https://three.example/>",
        }));
    EXPECT_EQ(entries[0].description, "A description over two lines <kept>");
    EXPECT_EQ(entries[0].Attribute("TOREAD"), "1");
    EXPECT_EQ(entries[1].description, "");
}

TEST(NetscapeReader, EntitiesWhiteSpaceAndLinksWithoutHref)
{
    EXPECT_EQ(Outline(Read("<!DOCTYPE NETSCAPE-Bookmark-file-1><DL>"
                           "<DT><A HREF=\" http://a/?b=1&c=2&amp;d=&lt;\n\">\t&quot;Quoted&quot; "
                           "&#x263A;  and&nbsp;more \n</A>"
                           "<DT><A NAME=\"anchor\">no link</A>"
                           "<DT><H3>  </H3><DL></DL>"
                           "</DL>")),
        (Lines { "B \"Quoted\" ☺ and\u00A0more <http://a/?b=1&c=2&d=<>", "D " }));
}

TEST(NetscapeReader, FiftyFoldersDeepAndUnclosedTags)
{
    std::string text = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    for (int i = 0; i < 50; i++)
        text += "<DT><H3>F" + std::to_string(i) + "</H3>\n<DL><p>\n";
    text += "<DT><A HREF=\"http://deep/\">Deep";  // the <A> and <DT> left open
    for (int i = 0; i < 50; i++)
        text += "\n</DL><p>";
    text += "\n<DT><A HREF=\"http://top/\">Top\n</DL>";
    const std::vector<NetscapeEntry> entries = Read(text);
    ASSERT_EQ(entries.size(), 52u);
    for (uint32 i = 0; i < 50; i++)
        EXPECT_EQ(entries[i].level, i);
    EXPECT_EQ(Outline({ entries[50] }), Lines { std::string(100, ' ') + "B Deep <http://deep/>" });
    EXPECT_EQ(Outline({ entries[51] }), Lines { "B Top <http://top/>" });
}

TEST(NetscapeReader, FolderWithoutListLeavesTheNextEntriesBesideIt)
{
    EXPECT_EQ(Outline(Read("<!DOCTYPE NETSCAPE-Bookmark-file-1><DL><p>"
                           "<DT><H3>Outer</H3><DL><p><DT><H3>Empty</H3></DL><p>"
                           "<DL><p><DT><A HREF=\"http://x/\">Stray list</A></DL>"
                           "<DT><A HREF=\"http://y/\">After</A></DL>")),
        (Lines { "D Outer", "  D Empty", "B Stray list <http://x/>", "B After <http://y/>" }));
}

TEST(NetscapeReader, WhatIsNoBookmarkFile)
{
    const char* const notBookmarks[] = {
        "",
        "<html><body><h1>Links</h1><ul><li><a href=\"http://a/\">a</a></ul></body></html>",
        "# Bookmarks\n\n- [a](http://a/)\n",
        "\x89PNG\r\n\x1a\n\0\0\0\rIHDR",
        "<DL><DD><A HREF=\"http://a/\">described, not listed</A></DL>",
    };
    for (const char* text : notBookmarks) {
        std::vector<NetscapeEntry> entries { NetscapeEntry() };
        EXPECT_FALSE(ReadNetscapeEntries(text, &entries)) << text;
        EXPECT_EQ(entries.size(), 1u) << "nothing is appended";
    }
    // Either sign is enough: the DOCTYPE alone, or one entry in a <DT>.
    EXPECT_TRUE(Read("<!doctype netscape-bookmark-file-1>").empty());
    EXPECT_EQ(Read("<dl><dt><a href=\"http://a/\">a</a></dl>").size(), 1u);
}

}  // namespace
