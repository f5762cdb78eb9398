// The table of stores: each code finds its own row, the wizard offers the
// stores it can convert, a default is looked for as its kind says, and each
// kind of store is chosen in its own file panel.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <ImportExportHandler.h>
#include <StorageDefs.h>
#include <Stores.h>
#include <UserHome.h>

#include "ScratchTree.h"
#include "TestFiles.h"

using namespace gftest;

namespace {

TEST(StoreTable, EachCodeFindsItsRowAndTheOfferedStoresAreThoseWithAHandlerInCodeOrder)
{
    // insert reports false in its second value when the code is already there, which is how two
    // rows with one code are caught.
    std::set<int32> codes;
    const std::vector<const Store*> offered = offered_stores();
    for (const Store& store : all_stores()) {
        SCOPED_TRACE(store.label);
        EXPECT_TRUE(codes.insert(store.code).second) << "a second row with code " << store.code;
        // Compares addresses, not contents: find_store has to give the row of the table itself.
        // The search in the offered list below relies on the same identity, so a function that
        // returned copies would fail here.
        EXPECT_EQ(find_store(store.code), &store);
        EXPECT_FALSE(store.defaults.empty());
        const bool isOffered = std::find(offered.begin(), offered.end(), &store) != offered.end();
        // A handler factory is the one thing that decides whether a store is offered. Both
        // directions are checked: a row with one must be in the list, and a row without one must
        // not be.
        EXPECT_EQ(isOffered, store.makeHandler != nullptr);
        EXPECT_EQ(make_store_handler(store.code) != nullptr, store.makeHandler != nullptr);
    }
    // No row may use -1, and an unknown code gives null from both functions instead of a default
    // row.
    EXPECT_EQ(find_store(-1), nullptr);
    EXPECT_EQ(make_store_handler(-1), nullptr);
    // A radio button's index is its store's code, which the wizard opens with.
    for (size_t i = 0; i < offered.size(); i++)
        EXPECT_EQ(offered[i]->code, static_cast<int32>(i));
    // The stores that the wizard starts with must be among the buttons. An unknown code fails as
    // well, since find_store then gives null and the list holds only addresses of rows.
    EXPECT_NE(
        std::find(offered.begin(), offered.end(), find_store(kFirstImportStore)), offered.end());
    EXPECT_NE(
        std::find(offered.begin(), offered.end(), find_store(kFirstExportStore)), offered.end());
}

class StoreDefaults : public ScratchTree { };

TEST_F(StoreDefaults, APlaceIsTheFirstCandidateThatExistsAndAHintIsNeverLookedFor)
{
    MakeDir("second");
    MakeFile("third", "");
    // The link itself is there but its target is not. The lookup has to follow it, or it would
    // take this for a store.
    MakeLink("dangling", At("nowhere"));
    const std::string missing = At("missing");
    const std::string second = At("second");
    const std::string third = At("third");
    const std::string dangling = At("dangling");

    struct Case {
        const char* what;
        std::vector<std::string> candidates;
        StoreDefaultKind kind;
        std::string location;
        bool exists;
    };
    // For a Place the order of the candidates decides: { missing, second, third } gives second,
    // and with the last two swapped it gives third. When none exists, the first is still given as
    // the location, with exists false. A Hint gives its first candidate with exists false, even
    // where that path is there.
    const Case cases[] = {
        { "the first that exists", { missing, second, third }, StoreDefaultKind::Place, second,
            true },
        { "a file as well", { missing, third, second }, StoreDefaultKind::Place, third, true },
        { "a link to nowhere is no store", { dangling, third }, StoreDefaultKind::Place, third,
            true },
        { "none there: the first, as a hint", { missing, dangling }, StoreDefaultKind::Place,
            missing, false },
        { "a hint that happens to exist", { second }, StoreDefaultKind::Hint, second, false },
        { "no candidates", {}, StoreDefaultKind::Place, "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store takes plain pointers, which point into the strings of the current case. Those
        // outlive the store, so iterate over c.candidates by reference; pointers into a copy would
        // dangle.
        std::vector<const char*> candidates;
        for (const std::string& candidate : c.candidates)
            candidates.push_back(candidate.c_str());
        // The kind is Folder in every case, and yet a file is accepted as a default: the lookup
        // asks whether something exists, not what it is.
        const Store store { 99, "Test", candidates, c.kind, StoreKind::Folder, nullptr, nullptr,
            StoreActivity::Spinning, nullptr };
        const StoreDefault found = store_default(store);
        EXPECT_EQ(found.location, c.location);
        EXPECT_EQ(found.exists, c.exists);
    }
}

// The test's own home folder: each store's default is the first of the
// places its browser keeps it that exists, else the first, only shown.
TEST(StoreCandidates, EachBrowsersStoreIsFoundWhereTheBrowserKeepsIt)
{
    const std::string home = user_home_folder();
    // The loop below deletes whole folders under home, so the test stops here when home is the
    // root. For the same reason it must run with a home folder made for it, as anything in those
    // folders is lost.
    ASSERT_NE(home, "/");
    struct Case {
        int32 code;
        std::vector<std::pair<std::string, std::string>> files;  // below home: path, bytes
        std::string location;                                    // below home
        bool exists;
        const char* saveName;
    };
    // The path is relative to the folder of profiles.ini, so the profile is
    // .mozilla/firefox/ab12.default. Its case below also puts places.sqlite there.
    const std::string ini = "[Profile0]\nName=default\nIsRelative=1\nPath=ab12.default\n"
                            "Default=1\n";
    // Several candidates are told apart by what exists: opera6.adr is the default when alone, but
    // bookmarks.adr wins when both are there. "<profile>" is literal text, shown while no profile
    // is found. The save name belongs to the store and stays the same whichever file is found.
    const Case cases[] = {
        { BROWSER_OPERA, {}, "/.opera/bookmarks.adr", false, "bookmarks.adr" },
        { BROWSER_OPERA, { { "/.opera/opera6.adr", "" } }, "/.opera/opera6.adr", true,
            "bookmarks.adr" },
        { BROWSER_OPERA, { { "/.opera/opera6.adr", "" }, { "/.opera/bookmarks.adr", "" } },
            "/.opera/bookmarks.adr", true, "bookmarks.adr" },
        { BROWSER_OPERA, { { "/config/settings/Opera/Opera.adr", "" } },
            "/config/settings/Opera/Opera.adr", true, "bookmarks.adr" },
        { BROWSER_XBEL, {}, "/.local/share/konqueror/bookmarks.xml", false, "bookmarks.xml" },
        { BROWSER_XBEL, { { "/.local/share/konqueror/bookmarks.xml", "<xbel/>" } },
            "/.local/share/konqueror/bookmarks.xml", true, "bookmarks.xml" },
        { BROWSER_FIREFOX, {}, "/.mozilla/firefox/<profile>", false, nullptr },
        { BROWSER_FIREFOX,
            { { "/.mozilla/firefox/profiles.ini", ini },
                { "/.mozilla/firefox/ab12.default/places.sqlite", "" } },
            "/.mozilla/firefox/ab12.default", true, nullptr },
        { BROWSER_CHROMIUM, {}, "/.config/chromium/<profile>", false, nullptr },
        { BROWSER_CHROMIUM, { { "/.config/vivaldi/Default/Bookmarks", "{}" } },
            "/.config/vivaldi/Default", true, nullptr },
    };
    for (const Case& c : cases) {
        const Store* store = find_store(c.code);
        ASSERT_NE(store, nullptr);
        SCOPED_TRACE(testing::Message() << store->label << " with " << c.files.size() << " files");
        // Files of an earlier case would be found again: a bookmarks.adr left from the third case
        // would win over the Opera.adr of the fourth. A new case with files under another top
        // folder needs that folder in this list.
        for (const char* made : { "/.opera", "/config", "/.local", "/.mozilla", "/.config" })
            std::filesystem::remove_all(home + made);
        for (const auto& [path, bytes] : c.files) {
            make_dir(std::filesystem::path(home + path).parent_path());
            write_file(home + path, bytes);
        }
        const StoreDefault found = store_default(*store);
        EXPECT_EQ(found.location, home + c.location);
        EXPECT_EQ(found.exists, c.exists);
        EXPECT_STREQ(store->saveName, c.saveName);
    }
}

TEST(StoreCandidates, OnlyALeadingTildeSlashIsTheHomeFolder)
{
    const Store store { 99, "Test", { "~/config/store", "<~/Dir>/store", "~store", "/abs/store" },
        StoreDefaultKind::Hint, StoreKind::File, nullptr, nullptr, StoreActivity::Progress,
        nullptr };
    const std::string home = user_home_folder();
    // Only the "~" is replaced and the slash after it stays. With "/" as home that would give
    // "//config/store", so the root counts as empty here.
    EXPECT_EQ(store_candidate(store, 0), (home == "/" ? "" : home) + "/config/store");
    // A tilde further inside stays as it is, and so does one at the start with no slash after it.
    EXPECT_EQ(store_candidate(store, 1), "<~/Dir>/store");
    EXPECT_EQ(store_candidate(store, 2), "~store");
    EXPECT_EQ(store_candidate(store, 3), "/abs/store");
    // There are four candidates, so index 4 is just past the end and gives an empty string.
    EXPECT_EQ(store_candidate(store, 4), "");
}

TEST(StorePanels, EachKindOfStoreIsChosenInItsPanelAndANewFileInASavePanel)
{
    struct Case {
        StoreKind kind;
        const char* saveName;
        bool source;
        StorePanelKind panel;
        uint32 nodeFlavors;
        const char* offeredName;
    };
    // The save name counts only for a destination: "bookmarks.html" leads to an open panel as a
    // source and to a save panel as a destination. Without one, a destination file has to be
    // picked among those that exist. A store that may be a folder or a file accepts both nodes as
    // a source, but only files once it is saved under a name.
    const Case cases[] = {
        { StoreKind::Folder, nullptr, true, StorePanelKind::Folder, B_DIRECTORY_NODE, nullptr },
        { StoreKind::Folder, nullptr, false, StorePanelKind::Folder, B_DIRECTORY_NODE, nullptr },
        { StoreKind::File, nullptr, true, StorePanelKind::OpenFile, B_FILE_NODE, nullptr },
        { StoreKind::File, nullptr, false, StorePanelKind::OpenFile, B_FILE_NODE, nullptr },
        { StoreKind::File, "bookmarks.html", true, StorePanelKind::OpenFile, B_FILE_NODE, nullptr },
        { StoreKind::File, "bookmarks.html", false, StorePanelKind::SaveFile, B_FILE_NODE,
            "bookmarks.html" },
        { StoreKind::FolderOrFile, nullptr, true, StorePanelKind::OpenFile,
            B_FILE_NODE | B_DIRECTORY_NODE, nullptr },
        { StoreKind::FolderOrFile, "places.sqlite", false, StorePanelKind::SaveFile, B_FILE_NODE,
            "places.sqlite" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << "kind " << static_cast<int>(c.kind) << ", save name "
            << (c.saveName ? c.saveName : "none") << (c.source ? ", source" : ", destination"));
        const Store store { 99, "Test", { "/x" }, StoreDefaultKind::Hint, c.kind, c.saveName,
            "Test files (*.t)", StoreActivity::Progress, nullptr };
        const StorePanel panel = store_panel(store, c.source);
        EXPECT_EQ(panel.kind, c.panel);
        EXPECT_EQ(panel.nodeFlavors, c.nodeFlavors);
        // Compares the text and takes two nulls as equal, so the cases with nullptr check that no
        // name is offered.
        EXPECT_STREQ(panel.offeredName, c.offeredName);
        // A panel that shows files shows the store's kind of file first.
        EXPECT_STREQ(
            panel.filter, c.panel == StorePanelKind::Folder ? nullptr : "Test files (*.t)");
    }
}

}  // namespace
