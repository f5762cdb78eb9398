// The quick looks at a chosen source: what surely is no store of its kind is
// refused with a reason, and nothing that the import would read is.
#include <filesystem>
#include <string>
#include <vector>

#include <Stores.h>
#include <netscape/NetscapeCharset.h>
#include <netscape/NetscapeReader.h>

#include "ScratchTree.h"
#include "TestFiles.h"

using namespace gftest;
namespace fs = std::filesystem;

namespace {

class StoreLooks : public ScratchTree {
protected:
    bool Looks(int32 code, const std::string& path, std::string* reason)
    {
        reason->clear();
        return store_looks_like(*find_store(code), path.c_str(), reason);
    }
};

// The reader's own verdict on a file: whether the import finds it a bookmark file.
bool ReaderTakes(const std::string& path)
{
    std::vector<NetscapeEntry> entries;
    return ReadNetscapeEntries(DecodeBookmarkBytes(read_file(path)), &entries);
}

TEST_F(StoreLooks, ANetscapeFileIsTakenWhereTheReaderMightTakeItAndRefusedWithAReasonElse)
{
    std::string utf16 = "\xff\xfe";
    for (char c : std::string("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p></DL>\n"))
        utf16 += std::string { c, '\0' };
    // A page whose start holds tags but no entry, longer than a quick look reads.
    const std::string longPage = "<html><body>" + std::string(2 * 1024 * 1024, 'x') + "</body>";
    struct Case {
        const char* name;
        std::string bytes;
        bool taken;
        const char* reason;  // a part of the reason given
    };
    const Case cases[] = {
        { "doctype.html", "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>\n", true,
            "" },
        { "no-doctype.html", "<DL><p>\n<DT><A HREF=\"http://a.example/\">A</A>\n</DL>\n", true,
            "" },
        { "utf16.html", utf16, true, "" },
        { "long-page.html", longPage, true, "" },
        { "page.html", "<html><body><p>Just a page</p></body></html>\n", false,
            "not a bookmark file" },
        { "notes.txt", "Shopping: milk, bread\n", false, "not a bookmark file" },
        { "empty.html", "", false, "empty" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFile(c.name, c.bytes);
        std::string reason;
        EXPECT_EQ(Looks(BROWSER_NETSCAPE, At(c.name), &reason), c.taken);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(reason.empty(), c.taken) << reason;
        // Never refused where the import would have read bookmarks.
        if (!c.taken) {
            EXPECT_FALSE(ReaderTakes(At(c.name)));
        }
    }

    // Every real browser's export the reader's tests use is taken.
    for (const auto& fixture : fs::directory_iterator(GLEANFOLD_NETSCAPE_FIXTURES)) {
        SCOPED_TRACE(fixture.path().filename().string());
        std::string reason;
        EXPECT_TRUE(Looks(BROWSER_NETSCAPE, fixture.path().string(), &reason)) << reason;
    }

    // What is no file at all.
    MakeDir("folder");
    MakeLink("fifo-like", "/dev/null");
    struct Odd {
        std::string path;
        const char* reason;
    };
    for (const Odd& odd :
        { Odd { At("folder"), "folder" }, Odd { At("missing"), "cannot be found" },
            Odd { At("fifo-like"), "not a regular file" } }) {
        SCOPED_TRACE(odd.path);
        std::string reason;
        EXPECT_FALSE(Looks(BROWSER_NETSCAPE, odd.path, &reason));
        EXPECT_NE(reason.find(odd.reason), std::string::npos) << reason;
    }
}

TEST_F(StoreLooks, AFolderStoreIsTakenWithOneBookmarkAnywhereInItAndRefusedWithoutAny)
{
    // Favorites: a .url file, however deep; NetPositive: a file with a URL attribute.
    MakeDir("favorites/Links/Deeper");
    write_favorite(At("favorites/Links/Deeper/Search.url"), "http://search.example/");
    MakeDir("netpositive/News");
    write_netpositive_bookmark(At("netpositive/News/Daily"), "http://daily.example/", "Daily");
    MakeDir("empty");
    MakeDir("only-folders/A/B");
    MakeDir("other-files");
    MakeFile("other-files/readme.txt", "not a bookmark");
    MakeFile("other-files/Search.URL.bak", "[InternetShortcut]\nURL=http://x.example/\n");
    MakeDir("linked");
    MakeLink("linked/elsewhere", At("favorites"));
    MakeFile("a-file", "x");

    struct Case {
        int32 code;
        const char* folder;
        bool taken;
        const char* reason;
    };
    const Case cases[] = {
        { BROWSER_EXPLORER, "favorites", true, "" },
        { BROWSER_EXPLORER, "netpositive", false, "no Favorites" },
        { BROWSER_EXPLORER, "empty", false, "no Favorites" },
        { BROWSER_EXPLORER, "only-folders", false, "no Favorites" },
        { BROWSER_EXPLORER, "other-files", false, "no Favorites" },
        // Where a link leads is the import's to find out.
        { BROWSER_EXPLORER, "linked", true, "" },
        { BROWSER_EXPLORER, "a-file", false, "not a folder" },
        { BROWSER_NETPOSITIVE, "netpositive", true, "" },
        { BROWSER_NETPOSITIVE, "favorites", false, "no bookmark files" },
        { BROWSER_NETPOSITIVE, "empty", false, "no bookmark files" },
        { BROWSER_NETPOSITIVE, "missing", false, "cannot be found" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << find_store(c.code)->label << " " << c.folder);
        std::string reason;
        EXPECT_EQ(Looks(c.code, At(c.folder), &reason), c.taken);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(reason.empty(), c.taken) << reason;
    }
}

// The single-file and profile stores: their own start or their profile's
// files are taken, anything else refused with a reason.
TEST_F(StoreLooks, TheFileAndProfileStoresAreKnownByTheirStartOrTheirFiles)
{
    std::string xbel16 = "\xff\xfe";
    for (char c :
        std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<xbel version=\"1.0\"/>\n"))
        xbel16 += std::string { c, '\0' };
    MakeDir("firefox-profile");
    MakeFile("firefox-profile/places.sqlite", std::string("SQLite format 3\0", 16) + "rest");
    MakeDir("chromium-profile");
    MakeFile("chromium-profile/Bookmarks", "{ \"version\": 1 }");
    MakeDir("chromium-browser/Default");
    MakeFile("chromium-browser/Local State", "{}");
    MakeDir("empty-folder");
    struct Case {
        int32 code;
        const char* name;
        std::string bytes;  // a file made with these bytes; none for a folder made above
        bool taken;
        const char* reason;
    };
    const Case cases[] = {
        { BROWSER_OPERA, "a.adr", "Opera Hotlist version 2.0\nOptions: encoding = utf8\n", true,
            "" },
        { BROWSER_OPERA, "bom.adr", "\xEF\xBB\xBFOpera Hotlist version 2.0\n", true, "" },
        { BROWSER_OPERA, "notes.adr", "Shopping: milk\n", false, "not an Opera hotlist" },
        { BROWSER_XBEL, "a.xbel", "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\"></xbel>\n", true,
            "" },
        { BROWSER_XBEL, "utf16.xbel", xbel16, true, "" },
        { BROWSER_XBEL, "page.xml", "<html><body/></html>", false, "not an XBEL file" },
        { BROWSER_FIREFOX, "firefox-profile", "", true, "" },
        { BROWSER_FIREFOX, "firefox-profile/places.sqlite", "", true, "" },
        { BROWSER_FIREFOX, "empty-folder", "", false, "no places.sqlite" },
        { BROWSER_FIREFOX, "places.txt", "not a database", false, "no SQLite file" },
        { BROWSER_CHROMIUM, "chromium-profile", "", true, "" },
        { BROWSER_CHROMIUM, "chromium-browser", "", true, "" },
        { BROWSER_CHROMIUM, "chromium-profile/Bookmarks", "", true, "" },
        { BROWSER_CHROMIUM, "empty-folder", "", false, "no Bookmarks file" },
        { BROWSER_CHROMIUM, "Bookmarks.txt", "Opera Hotlist version 2.0\n", false,
            "does not begin as JSON" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty())
            MakeFile(c.name, c.bytes);
        std::string reason;
        EXPECT_EQ(Looks(c.code, At(c.name), &reason), c.taken);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(reason.empty(), c.taken) << reason;
    }
}

TEST(StoreRows, EveryOfferedStoreSaysWhatItIsAndLooksAtItsSources)
{
    for (const Store* store : offered_stores()) {
        SCOPED_TRACE(store->label);
        ASSERT_NE(store->description, nullptr);
        // Named by its label first, so the tooltip reads on from the button.
        EXPECT_EQ(std::string(store->description).rfind(std::string(store->label) + ": ", 0), 0u);
        EXPECT_NE(store->looksLike, nullptr);
    }
    // A row without a look takes any source.
    const Store bare { 99, "Test", { "/x" }, StoreDefaultKind::Hint, StoreKind::File, nullptr,
        nullptr, StoreActivity::Progress, nullptr };
    std::string reason;
    EXPECT_TRUE(store_looks_like(bare, "/nowhere/at/all", &reason));
    EXPECT_TRUE(reason.empty());
}

}  // namespace
