#pragma once
// One imported bookmark or folder: a plain record with fixed-size text fields.
// Records are made only by the conversion state (BookmarkHandler::AddFolder,
// AddBookmark), which owns them.

#include <atomic>
#include <string_view>

#include <SupportDefs.h>

struct RecordExtras;

struct Bookmark {
    Bookmark(const Bookmark&) = delete;
    Bookmark& operator=(const Bookmark&) = delete;

    // The window's thread flips the flag while the application's thread may
    // read it for an export, so every access goes through the atomic.
    bool IsSelected() const { return selected.load(); }
    void SetSelected(bool value) { selected.store(value); }

    char url[511];
    char title[54];
    char extra1[511];
    char extra2[15];
    char extra3[15];
    char extra4[15];
    char extra5[54];
    bool isDir;
    std::atomic<bool> selected;
    uint32 level;

private:
    friend struct BookmarkHandler;
    Bookmark(std::string_view url, std::string_view title, const RecordExtras& extras, bool isDir,
        uint32 level);
};
