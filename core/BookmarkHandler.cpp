#include "BookmarkHandler.h"

#include "Bookmark.h"

BookmarkHandler* BookHandler = nullptr;

BookmarkHandler::BookmarkHandler()
    : bookmarks(20), importBrowser(-1), exportBrowser(-1), urlCount(0), dirCount(0)
{
}

BookmarkHandler::~BookmarkHandler()
{
    const int32 count = bookmarks.CountItems();
    for (int32 i = 0; i < count; i++)
        delete static_cast<Bookmark*>(bookmarks.ItemAt(i));
    bookmarks.MakeEmpty();
}
