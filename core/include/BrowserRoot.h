#pragma once
// Which of its browser's own top folders a folder read from a browser's store
// (or from a bookmark file that marks them) is, so that another browser's
// store takes it into its like; None for every other folder and bookmark.

#include <cstdint>

enum class BrowserRoot : std::uint8_t {
    None,
    Menu,     // Firefox's "Bookmarks Menu"
    Toolbar,  // Firefox's "Bookmarks Toolbar", Chromium's "Bookmarks bar"
    Other,    // Firefox's "Other Bookmarks", Chromium's "Other bookmarks"
    Mobile,   // Firefox's "Mobile Bookmarks", Chromium's "Mobile bookmarks"
};
