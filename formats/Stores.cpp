#include "Stores.h"

#include <Entry.h>
#include <StorageDefs.h>
#include <UserHome.h>

#include "ExplorerHandler.h"
#include "NetPositiveHandler.h"
#include "NetscapeHandler.h"
#include "StoreLooks.h"

namespace {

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

}  // namespace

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
            "import" },
        { BROWSER_EXPLORER, "Explorer", { "<C:/WINDOWS>/Favorites" }, StoreDefaultKind::Hint,
            StoreKind::Folder, nullptr, nullptr, StoreActivity::Spinning, Make<ExplorerHandler>,
            looks_like_favorites_folder,
            "Explorer: a folder of .url files, as Windows keeps its Favorites" },
        // Opera keeps its hotlist in one file: a default location, no handler yet.
        { BROWSER_OPERA, "Opera", { "~/config/settings/Opera/Opera.adr" }, StoreDefaultKind::Place,
            StoreKind::File, nullptr, "Opera hotlists (*.adr)", StoreActivity::Progress, nullptr,
            nullptr, "Opera: its hotlist file, Opera.adr" },
    };
    return stores;
}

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

std::string store_candidate(const Store& store, size_t index)
{
    if (index >= store.defaults.size())
        return std::string();
    const std::string candidate = store.defaults[index];
    if (!candidate.starts_with("~/"))
        return candidate;
    // The platform's settings live below the home folder; on Linux that is
    // the user's home directory.
    const std::string home = user_home_folder();
    return (home == "/" ? std::string() : home) + candidate.substr(1);
}

StoreDefault store_default(const Store& store)
{
    if (store.defaultKind == StoreDefaultKind::Place) {
        for (size_t i = 0; i < store.defaults.size(); i++) {
            std::string location = store_candidate(store, i);
            if (Exists(location))
                return { std::move(location), true };
        }
    }
    return { store_candidate(store, 0), false };
}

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

bool store_looks_like(const Store& store, const char* path, std::string* reason)
{
    return store.looksLike == nullptr || store.looksLike(path, reason);
}

std::unique_ptr<ImportExportHandler> make_store_handler(int32 code)
{
    const Store* store = find_store(code);
    if (store == nullptr || store->makeHandler == nullptr)
        return nullptr;
    return store->makeHandler();
}
