#pragma once
// One bookmark or folder as the record list holds it, for the single-file
// stores whose codecs read into and merge from it: texts whole, dates as the
// Netscape store keeps them (decimal seconds since 1970, "" when unknown).

#include <string>

#include <BrowserRoot.h>
#include <SupportDefs.h>

struct StoreEntry {
    bool isDir = false;
    uint32 level = 0;  // 0 for the entries of the top list; pre-order
    std::string title;
    std::string url;          // bookmarks only
    std::string description;  // the record's extra1
    std::string added;        // extra2, ADD_DATE
    std::string visited;      // extra3, LAST_VISIT
    std::string modified;     // extra4, LAST_MODIFIED
    std::string keyword;      // extra5, SHORTCUTURL
    // Read from the store but not to be copied unless the user asks (a trash
    // folder and what it holds): the list shows it unticked.
    bool unticked = false;
    // A browser's top folder, which a browser's store takes into its own like.
    BrowserRoot root = BrowserRoot::None;
};
