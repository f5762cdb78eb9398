#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <UrlNames.h>

#include "ExportNames.h"

namespace {

// A bookmark without a title is named by its URL's host and path, as the
// browsers show it; a URL without a host, by itself.
TEST(UrlName, IsTheHostAndPathOrTheWholeUrlWithoutAHost)
{
    const struct {
        std::string url;
        std::string name;
    } cases[] = {
        { "https://example.com/a/b", "example.com/a/b" },
        { "http://example.com/", "example.com" },
        { "http://example.com", "example.com" },
        { "https://example.com/a/b//", "example.com/a/b" },  // every slash at the end goes
        { "https://www.example.com/search?q=1&r=2#top", "www.example.com/search" },
        { "https://example.com?q=1", "example.com" },
        { "https://example.com#frag", "example.com" },
        { "ftp://ftp.debian.org/debian/", "ftp.debian.org/debian" },
        { "HTTPS://Example.COM/Path", "Example.COM/Path" },  // as written
        // No user and password in a name; the port tells two servers apart.
        { "https://user:secret@example.com:8080/x", "example.com:8080/x" },
        { "http://[::1]:8080/x", "[::1]:8080/x" },
        { "https://ex.com/caf%C3%A9", "ex.com/caf%C3%A9" },
        { "https://ex.com/gr\xc3\xbc\xc3\x9f"
          "e",
            "ex.com/gr\xc3\xbc\xc3\x9f"
            "e" },
        // No host: the URL names itself.
        { "mailto:someone@example.com", "mailto:someone@example.com" },
        { "javascript:alert(1)", "javascript:alert(1)" },
        { "javascript:(function(){\n\tvar a = 1;\r\n})()",
            "javascript:(function(){ var a = 1; })()" },
        { "file:///home/u/a.html", "file:///home/u/a.html" },
        { "https:///nothing", "https:///nothing" },
        { "place:sort=8&maxResults=10", "place:sort=8&maxResults=10" },
        { "about:blank", "about:blank" },
        // No scheme: not parsed for a host.
        { "example.com/a/", "example.com/a/" },
        { "1http://x.example/", "1http://x.example/" },
        { "  https://example.com/a  ", "example.com/a" },
        { "", "" },
        { " \t ", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(url_name(c.url), c.name) << c.url;
}

TEST(UrlName, BlankTitlesAreOnlyWhiteSpace)
{
    for (const char* blank : { "", " ", "\t\r\n ", "\xc2\xa0", "\xe3\x80\x80 " })
        EXPECT_TRUE(is_blank_title(blank)) << '"' << blank << '"';
    for (const char* shown : { "_", ".", " a ", "\xc2\xa1", "\xc2" })
        EXPECT_FALSE(is_blank_title(shown)) << '"' << shown << '"';
}

// The list shows the URL's name for an untitled bookmark only; a folder and
// a titled bookmark keep their own, and the record keeps its empty title.
TEST(UrlName, IsWhatTheListShowsForAnUntitledBookmark)
{
    BookmarkHandler state;
    std::string made;
    const Bookmark& untitled = state.AddBookmark("https://example.com/a/", "  ", 0);
    EXPECT_STREQ(shown_title(untitled, made), "example.com/a");
    EXPECT_STREQ(untitled.title, "  ");
    const Bookmark& titled = state.AddBookmark("https://example.com/", "Mine", 0);
    EXPECT_EQ(shown_title(titled, made), titled.title);
    const Bookmark& folder = state.AddFolder(" ", 0);
    EXPECT_EQ(shown_title(folder, made), folder.title);
}

// In a folder store the name becomes a file name: no slash in it, cut at a
// whole character to the store's room, the name rules applied as to a title.
TEST(UrlName, NamesAnUntitledBookmarksFileWithoutASlash)
{
    const std::string longPath(300, 'p');
    const struct {
        std::string url;
        size_t longest;
        std::string name;
    } cases[] = {
        { "https://example.com/a/b/", SIZE_MAX, "example.com_a_b" },
        { "https://example.com:8080/a", SIZE_MAX, "example.com;8080_a" },
        { "mailto:someone@example.com", SIZE_MAX, "mailto;someone@example.com" },
        { "javascript:a/b\\c", SIZE_MAX, "javascript;a_b`c" },
        { "https://example.com/" + longPath, 238, ("example.com_" + longPath).substr(0, 238) },
        // Cut in front of the "ü" that does not fit whole.
        { "https://ex.com/\xc3\xbc", 8, "ex.com_" },
        { "https://ex.com/a\xc3\xbc", 10, "ex.com_a\xc3\xbc" },
        { "", SIZE_MAX, "_" },
    };
    BookmarkHandler state;
    for (const auto& c : cases) {
        const std::string name = make_export_name(state.AddBookmark(c.url, "", 0), c.longest);
        EXPECT_EQ(name, c.name) << c.url;
        EXPECT_EQ(name.find('/'), std::string::npos) << c.url;
    }
    // A folder without a title has no URL to be named by.
    EXPECT_EQ(make_export_name(state.AddFolder("", 0), SIZE_MAX), "_");
}

}  // namespace
