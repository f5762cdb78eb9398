/*
 * Keeps one constant table with a row per kind of bookmark store, and answers questions about a
 * row from the fields it holds. A caller gets a row by its code or from the list of offered ones,
 * then passes it back to learn where its bookmarks may lie, which file panel fits, whether a path
 * can be such a store, and what to call it. Handlers are made last, by code, through the row's own
 * function. The rows live in a static array, so pointers to them stay good until the program ends.
 */
#include "Stores.h"

#include <Entry.h>
#include <StorageDefs.h>
#include <UserHome.h>

#include "ChromiumHandler.h"
#include "ExplorerHandler.h"
#include "FirefoxHandler.h"
#include "NetPositiveHandler.h"
#include "NetscapeHandler.h"
#include "OperaHandler.h"
#include "StoreLooks.h"
#include "XbelHandler.h"
#include "chromium/ChromiumProfile.h"
#include "firefox/FirefoxProfiles.h"
#include "xbel/Xbel.h"

namespace {

// Gives handlers with a default constructor one common function shape, so that a row can name
// Make<Handler> directly. A handler that needs an argument gets a function of its own, as
// MakeWebPositive is.
template <typename Handler>
std::unique_ptr<ImportExportHandler> Make()
{
    return std::make_unique<Handler>();
}

// Through a link too: a link to nowhere is no store.
bool Exists(const std::string& location)
{
    return BEntry(location.c_str(), true).Exists();
}

// Shares NetPositive's handler, since both stores are the same kind of folder tree; the
// constructor argument is what sets the two apart.
std::unique_ptr<ImportExportHandler> MakeWebPositive()
{
    return std::make_unique<NetPositiveHandler>(kWebPositiveApp);
}

// No profile gives an empty list, not an error; store_default then goes on to the places written
// in the row.
std::vector<std::string> FirefoxDefaults()
{
    std::optional<std::string> profile = FindDefaultFirefoxProfile(user_home_folder());
    return profile ? std::vector<std::string> { std::move(*profile) } : std::vector<std::string>();
}

std::vector<std::string> ChromiumDefaults()
{
    std::optional<ChromiumProfile> profile = DefaultChromiumProfile(user_home_folder());
    return profile ? std::vector<std::string> { std::move(profile->profile) }
                   : std::vector<std::string>();
}

// May give several places; their order matters, as store_default takes the first that exists.
std::vector<std::string> XbelDefaults()
{
    return XbelCandidates();
}

}  // namespace

// Rows are filled by position, so a field added in the middle of Store shifts all that follow it.
// Trailing fields may be left out; Netscape passes nullptr for its finder just to reach the flag
// behind it. The order here is also the order in which offered_stores lists them.
std::span<const Store> all_stores()
{
    // Made on first use, so that any static initialiser may read it.
    static const Store stores[] = {
        { BROWSER_NETPOSITIVE, "Netpositive", { "~/config/settings/NetPositive/Bookmarks" },
            StoreDefaultKind::Place, StoreKind::Folder, nullptr, nullptr, StoreActivity::Spinning,
            Make<NetPositiveHandler>, looks_like_netpositive_folder,
            "Netpositive: a folder of bookmark files with attributes, as Haiku's WebPositive "
            "keeps them" },
        { BROWSER_NETSCAPE, "Netscape", { "<Netscape-Dir>/User/Bookmarks" }, StoreDefaultKind::Hint,
            StoreKind::File, "bookmarks.html", "Bookmark files (*.html *.htm)",
            StoreActivity::Progress, Make<NetscapeHandler>, looks_like_netscape_file,
            "Netscape: the bookmarks.html file that Firefox, Chrome, Edge and Safari export and "
            "import",
            nullptr, true },
        { BROWSER_EXPLORER, "Explorer", { "<C:/WINDOWS>/Favorites" }, StoreDefaultKind::Hint,
            StoreKind::Folder, nullptr, nullptr, StoreActivity::Spinning, Make<ExplorerHandler>,
            looks_like_favorites_folder,
            "Explorer: a folder of .url files, as Windows keeps its Favorites" },
        // Opera on Linux kept its hotlist in ~/.opera.
        { BROWSER_OPERA, "Opera",
            { "~/.opera/bookmarks.adr", "~/.opera/opera6.adr",
                "~/config/settings/Opera/Opera.adr" },
            StoreDefaultKind::Place, StoreKind::File, "bookmarks.adr", "Opera hotlists (*.adr)",
            StoreActivity::Progress, Make<OperaHandler>, looks_like_hotlist_file,
            "Opera: the hotlist file (bookmarks.adr) of Opera 6 to 12, which Vivaldi and Otter "
            "still read" },
        // KDE's bookmarks; XDG_DATA_HOME, where set, is looked in first.
        { BROWSER_XBEL, "XBEL", { "~/.local/share/konqueror/bookmarks.xml" },
            StoreDefaultKind::Place, StoreKind::File, "bookmarks.xml", "XBEL files (*.xbel *.xml)",
            StoreActivity::Progress, Make<XbelHandler>, looks_like_xbel_file,
            "XBEL: the XML bookmark file of KDE's Konqueror and bookmark editor, and of floccus",
            XbelDefaults },
        // A profile folder or its places.sqlite; the default profile is found in profiles.ini.
        { BROWSER_FIREFOX, "Firefox", { "~/.mozilla/firefox/<profile>" }, StoreDefaultKind::Place,
            StoreKind::FolderOrFile, nullptr, "Firefox bookmarks (places.sqlite)",
            StoreActivity::Progress, Make<FirefoxHandler>, looks_like_firefox_profile,
            "Firefox: the bookmarks of a Firefox profile (its places.sqlite)", FirefoxDefaults,
            true },
        // Chromium, Chrome, Edge, Brave or Vivaldi: a profile folder or its Bookmarks file.
        { BROWSER_CHROMIUM, "Chromium", { "~/.config/chromium/<profile>" }, StoreDefaultKind::Place,
            StoreKind::FolderOrFile, nullptr, "Chromium bookmarks (Bookmarks)",
            StoreActivity::Progress, Make<ChromiumHandler>, looks_like_chromium_profile,
            "Chromium: the Bookmarks file of a Chromium, Chrome, Edge, Brave or Vivaldi profile",
            ChromiumDefaults },
        // NetPositive's folder tree, as Haiku's browser keeps it.
        { BROWSER_WEBPOSITIVE, "WebPositive", { "~/config/settings/WebPositive/Bookmarks" },
            StoreDefaultKind::Place, StoreKind::Folder, nullptr, nullptr, StoreActivity::Spinning,
            MakeWebPositive, looks_like_netpositive_folder,
            "WebPositive: Haiku's browser's own folder of bookmark files with attributes" },
    };
    return stores;
}

// Gives null for a code that no row has, so check the result before use. If two rows had one code,
// the first would win.
const Store* find_store(int32 code)
{
    for (const Store& store : all_stores()) {
        if (store.code == code)
            return &store;
    }
    return nullptr;
}

std::vector<const Store*> offered_stores()
{
    std::vector<const Store*> offered;
    for (const Store& store : all_stores()) {
        if (store.makeHandler != nullptr)
            offered.push_back(&store);
    }
    return offered;
}

// An index past the end gives an empty string, which also covers a row with no places at all.
std::string store_candidate(const Store& store, size_t index)
{
    if (index >= store.defaults.size())
        return std::string();
    const std::string candidate = store.defaults[index];
    // Hints such as "<C:/WINDOWS>/Favorites" are text for the user, not paths below the home
    // folder, and go back unchanged.
    if (!candidate.starts_with("~/"))
        return candidate;
    // The platform's settings live below the home folder; on Linux that is
    // the user's home directory.
    const std::string home = user_home_folder();
    // Dropping just the "~" keeps the slash: "~/a" with home "/home/user" becomes "/home/user/a".
    // A home of "/" is left out, or the result would be "//a".
    return (home == "/" ? std::string() : home) + candidate.substr(1);
}

// The row's finder is asked before its written places, as it can name the actual profile. Rows of
// kind Hint are not looked up on disk at all.
StoreDefault store_default(const Store& store)
{
    if (store.defaultKind == StoreDefaultKind::Place) {
        if (store.findDefaults != nullptr) {
            for (std::string& location : store.findDefaults()) {
                if (Exists(location))
                    return { std::move(location), true };
            }
        }
        for (size_t i = 0; i < store.defaults.size(); i++) {
            std::string location = store_candidate(store, i);
            if (Exists(location))
                return { std::move(location), true };
        }
    }
    // Nothing was found, so the first written place goes back marked false. For Firefox that still
    // holds the literal "<profile>", so it must not be opened as a path without looking at the
    // flag.
    return { store_candidate(store, 0), false };
}

// With source false the panel is for a target. Only a row with a saveName gets a save panel then;
// the others choose an existing folder or file, just as for a source.
StorePanel store_panel(const Store& store, bool source)
{
    if (!source && store.saveName != nullptr)
        return { StorePanelKind::SaveFile, B_FILE_NODE, store.saveName, store.fileFilter };
    switch (store.kind) {
    case StoreKind::Folder:
        return { StorePanelKind::Folder, B_DIRECTORY_NODE, nullptr, nullptr };
    case StoreKind::File:
        return { StorePanelKind::OpenFile, B_FILE_NODE, nullptr, store.fileFilter };
    case StoreKind::FolderOrFile:
        break;
    }
    // Both node flavours are joined here, so that either a profile folder or the file inside it
    // can be picked.
    return { StorePanelKind::OpenFile, B_FILE_NODE | B_DIRECTORY_NODE, nullptr, store.fileFilter };
}

const char* store_kind_word(const Store& store)
{
    switch (store.kind) {
    case StoreKind::Folder:
        return "folder";
    case StoreKind::File:
        return "file";
    case StoreKind::FolderOrFile:
        break;
    }
    return "folder or file";
}

// A row without a look of its own accepts any path, and reason is then left as it was.
bool store_looks_like(const Store& store, const char* path, std::string* reason)
{
    return store.looksLike == nullptr || store.looksLike(path, reason);
}

// Each call makes a new handler, owned by the caller; an unknown code or a row without a maker
// gives null.
std::unique_ptr<ImportExportHandler> make_store_handler(int32 code)
{
    const Store* store = find_store(code);
    if (store == nullptr || store->makeHandler == nullptr)
        return nullptr;
    return store->makeHandler();
}
