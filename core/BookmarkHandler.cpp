#include "BookmarkHandler.h"

#include "Bookmark.h"

BookmarkHandler* BookHandler = nullptr;

BookmarkHandler::BookmarkHandler()
    : bookmarks(20), importBrowser(-1), exportBrowser(-1), urlCount(0), dirCount(0)
{
}

BookmarkHandler::~BookmarkHandler()
{
    ClearRecords();
}

const Bookmark& BookmarkHandler::AddFolder(
    std::string_view title, uint32 level, const RecordExtras& extras)
{
    auto* record = new Bookmark({}, title, extras, true, level);
    bookmarks.AddItem(record);
    dirCount++;
    return *record;
}

const Bookmark& BookmarkHandler::AddBookmark(
    std::string_view url, std::string_view title, uint32 level, const RecordExtras& extras)
{
    auto* record = new Bookmark(url, title, extras, false, level);
    bookmarks.AddItem(record);
    urlCount++;
    return *record;
}

int32 BookmarkHandler::CountRecords() const
{
    return bookmarks.CountItems();
}

Bookmark* BookmarkHandler::RecordAt(int32 index) const
{
    return static_cast<Bookmark*>(bookmarks.ItemAt(index));
}

void BookmarkHandler::ClearRecords()
{
    const int32 count = bookmarks.CountItems();
    for (int32 i = 0; i < count; i++)
        delete RecordAt(i);
    bookmarks.MakeEmpty();
}
