#pragma once
// One imported bookmark or folder: a plain record whose texts are whole,
// zero-terminated and of any length. Records and their texts are made only
// by the conversion state (BookmarkHandler::AddFolder, AddBookmark), which
// keeps them in its arena and frees them all at once.

#include <atomic>

#include <SupportDefs.h>

#include "BrowserRoot.h"

struct Bookmark {
    Bookmark(const Bookmark&) = delete;
    Bookmark& operator=(const Bookmark&) = delete;

    // The window's thread flips the flag while the application's thread may
    // read it for an export, so every access goes through the atomic.
    bool IsSelected() const { return selected.load(); }
    void SetSelected(bool value) { selected.store(value); }

    const char* url;  // "" for a folder
    const char* title;
    // As a bookmark file keeps them: the description, three dates as counts
    // of seconds and the keyword.
    const char* extra1;
    const char* extra2;
    const char* extra3;
    const char* extra4;
    const char* extra5;
    bool isDir;
    std::atomic<bool> selected;
    BrowserRoot root;  // in the room the flags leave before the level: no record grows
    uint32 level;

private:
    friend struct BookmarkHandler;
    Bookmark(const char* url, const char* title, const char* const (&extras)[5], bool isDir,
        uint32 level, BrowserRoot root);
};
