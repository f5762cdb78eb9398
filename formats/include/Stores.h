#pragma once
// Every bookmark store the wizard knows, one row each: what the user picks it
// by, where the browser keeps it, how its location is chosen, what the list
// page shows while it is read and which handler reads and writes it.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <SupportDefs.h>

class ImportExportHandler;

// The browser codes: a store's row, and what the conversion state keeps.
enum : int32 {
    BROWSER_NETPOSITIVE = 0,
    BROWSER_NETSCAPE = 1,
    BROWSER_EXPLORER = 2,
    BROWSER_OPERA = 3,
    BROWSER_XBEL = 4,
    BROWSER_FIREFOX = 5,
    BROWSER_CHROMIUM = 6,
    BROWSER_WEBPOSITIVE = 7,
};

// The browsers chosen when the wizard opens.
inline constexpr int32 kFirstImportStore = BROWSER_EXPLORER;
inline constexpr int32 kFirstExportStore = BROWSER_NETPOSITIVE;

// What a location of the store is. A store kept in a profile folder, or in
// one file of it, takes either.
enum class StoreKind { Folder, File, FolderOrFile };

// A default location that is a real place is looked for; a hint only shows
// the user where to look (its part in angle brackets only the user knows).
enum class StoreDefaultKind { Place, Hint };

// What the list page shows while the store is read: the busy bar spins
// through a walk of a folder tree, a file's reading shows the progress bar.
enum class StoreActivity { Spinning, Progress };

// The file panel that chooses a location.
enum class StorePanelKind { Folder, OpenFile, SaveFile };

struct StorePanel {
    StorePanelKind kind;
    uint32 nodeFlavors;       // what it may choose: B_FILE_NODE, B_DIRECTORY_NODE or both
    const char* offeredName;  // a save panel's name; nullptr for the others
    const char* filter;       // the store's kind of file, as "Name (*.a *.b)"; nullptr for none
};

struct Store {
    int32 code;
    const char* label;
    // Where the browser keeps the store, most likely first; "~/" is the
    // user's home folder.
    std::vector<const char*> defaults;
    StoreDefaultKind defaultKind;
    StoreKind kind;
    // A destination of this store may be a new file, named in a save panel
    // that offers this name; nullptr: the destination is chosen as the source is.
    const char* saveName;
    // The kind of file a file panel shows first, as "Name (*.a *.b)"; nullptr
    // for a store kept in a folder.
    const char* fileFilter;
    StoreActivity importActivity;
    // The store's handler; nullptr for a store known only by its location,
    // which the wizard does not offer.
    std::unique_ptr<ImportExportHandler> (*makeHandler)();
    // A quick look at a chosen source (a few bytes, a bounded look into a
    // folder): false, with the reason, for what surely is no such store.
    // nullptr takes any source.
    bool (*looksLike)(const char* path, std::string* reason) = nullptr;
    // What the store is today, for a user whom the label tells nothing.
    const char* description = nullptr;
    // Where the store is found only by looking (a browser's default profile):
    // the places found, whole paths, looked for before `defaults`; nullptr
    // for a store whose defaults say it all.
    std::vector<std::string> (*findDefaults)() = nullptr;
    // As a destination it keeps Firefox's queries ("place:" bookmarks) for a
    // Firefox to run: Firefox itself, and the bookmark file it imports. Into
    // any other store they come unticked.
    bool keepsFirefoxQueries = false;
};

// Every row, in the order of the codes.
std::span<const Store> all_stores();
// The row of `code`; nullptr for a code no row has.
const Store* find_store(int32 code);
// The stores the wizard offers for import and export: those with a handler.
std::vector<const Store*> offered_stores();

// The default candidate at `index` as a path, "~/" made the home folder.
std::string store_candidate(const Store& store, size_t index);

struct StoreDefault {
    std::string location;  // what the location field shows; "" for a store without defaults
    bool exists;           // a place that is there (through links), usable as it is
};
// The first candidate place that exists, those found by findDefaults first;
// where none does (and for a hint), the first of `defaults`, which then only
// shows where to look.
StoreDefault store_default(const Store& store);

// The panel that chooses the store's source (or destination) location.
StorePanel store_panel(const Store& store, bool source);

// What the store's location is called in a sentence: "folder", "file" or "folder or file".
const char* store_kind_word(const Store& store);

// The row's quick look at `path` as a source of the store; true where it has none.
bool store_looks_like(const Store& store, const char* path, std::string* reason);

// The handler of `code`; nullptr where there is none.
std::unique_ptr<ImportExportHandler> make_store_handler(int32 code);
