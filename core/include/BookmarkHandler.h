#pragma once
// The one conversion state: the records of the last import, the two browsers
// and locations the user chose, and two counters of what the imports appended.

#include <List.h>
#include <Path.h>
#include <SupportDefs.h>

struct BookmarkHandler {
    BookmarkHandler();
    // Destroys every record exactly once.
    ~BookmarkHandler();

    BookmarkHandler(const BookmarkHandler&) = delete;
    BookmarkHandler& operator=(const BookmarkHandler&) = delete;

    BList bookmarks;  // Bookmark*, in pre-order of the source tree; owned
    // The chosen stores by their browser codes, which the application gives
    // and the engine never reads; -1 until the application sets them.
    int32 importBrowser;
    int32 exportBrowser;
    BPath sourcePath;  // B_NO_INIT until a default or the user's choice is set
    BPath destinationPath;
    int32 urlCount;  // never reset: they count across imports
    int32 dirCount;
};

extern BookmarkHandler* BookHandler;
