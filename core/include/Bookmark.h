#pragma once
// One imported bookmark or folder: a plain record with fixed-size text fields.

#include <atomic>

#include <SupportDefs.h>

struct Bookmark {
    Bookmark(const char* url, const char* title, const char* extra1, const char* extra2,
        const char* extra3, const char* extra4, const char* extra5, bool isDir, uint32 level);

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
};
