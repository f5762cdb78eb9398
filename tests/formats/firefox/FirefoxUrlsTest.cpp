// What places derives from a URL, against values Firefox ESR 153 stored for
// these URLs in moz_places and moz_origins.

#include <gtest/gtest.h>

#include <firefox/FirefoxUrls.h>

namespace {

struct Stored {
    const char* url;
    uint64 hash;
    const char* revHost;
    const char* prefix;
    const char* host;
};

const Stored kStored[] = {
    { "https://example.org/a", 47358675966764ull, "gro.elpmaxe.", "https://", "example.org" },
    { "https://example.org/caf%C3%A9", 47358304361088ull, "gro.elpmaxe.", "https://",
        "example.org" },
    { "https://www.example.net:8443/path?a=1&b=2#frag", 47356843598140ull, "3448:ten.elpmaxe.www.",
        "https://", "www.example.net:8443" },
    { "http://example.com/level/10", 125510581312865ull, "moc.elpmaxe.", "http://", "example.com" },
    { "file:///home/user/notes.txt", 219666548189893ull, ".", "file://", "" },
    { "javascript:void(0)", 61198654169063ull, ".", "javascript:", "void(0)" },
    { "http://127.0.0.1:9/other", 125511134387681ull, "9:1.0.0.721.", "http://", "127.0.0.1:9" },
};

TEST(FirefoxUrls, HashReversedHostAndOriginAreFirefoxs)
{
    for (const Stored& stored : kStored) {
        SCOPED_TRACE(stored.url);
        EXPECT_EQ(FirefoxUrlHash(stored.url), stored.hash);
        EXPECT_EQ(FirefoxReversedHost(stored.url), stored.revHost);
        const FirefoxOrigin origin = FirefoxOriginOf(stored.url);
        EXPECT_EQ(origin.prefix, stored.prefix);
        EXPECT_EQ(origin.host, stored.host);
    }
}

// Only the first 1,500 bytes are hashed, and the scheme only when its ':'
// comes within the first 50: a longer text hashes as its start does.
TEST(FirefoxUrls, TheHashStopsWhereFirefoxsDoes)
{
    const std::string start = "https://example.org/" + std::string(1480, 'a');
    EXPECT_EQ(FirefoxUrlHash(start + "tail one"), FirefoxUrlHash(start + "other tail"));
    EXPECT_NE(FirefoxUrlHash(start.substr(0, 1499) + "b"), FirefoxUrlHash(start));
    const std::string noScheme(60, 'x');
    EXPECT_LT(FirefoxUrlHash(noScheme + ":rest"), 1ull << 32);
    EXPECT_GE(FirefoxUrlHash("x:rest"), 1ull << 32);
    EXPECT_EQ(FirefoxOriginOf("https://user:secret@Example.ORG/x").host, "example.org");
}

}  // namespace

TEST(FirefoxUrls, SchemeAndHostAreStoredInLowerCase)
{
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {
        { "HTTPS://User:PW@EXAMPLE.com:8443/Path/Q?X=Y#F",
            "https://User:PW@example.com:8443/Path/Q?X=Y#F" },
        { "https://Example.ORG", "https://example.org" },
        { "JavaScript:Alert(1)", "javascript:Alert(1)" },
        { "https://BÜCHER.example/Ä", "https://BÜCHER.example/Ä" },
        { "no scheme/At:All", "no scheme/At:All" },
        { "file:///Home/User", "file:///Home/User" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirefoxStoredUrl(c.given), c.stored) << c.given;
}
