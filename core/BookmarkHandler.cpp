#include "BookmarkHandler.h"

#include <new>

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

const Bookmark& BookmarkHandler::Add(std::string_view url, std::string_view title,
    const RecordExtras& extras, bool isDir, uint32 level)
{
    const char* const texts[5] = { fArena.Copy(extras.extra1), fArena.Copy(extras.extra2),
        fArena.Copy(extras.extra3), fArena.Copy(extras.extra4), fArena.Copy(extras.extra5) };
    const char* const urlText = fArena.Copy(url);
    const char* const titleText = fArena.Copy(title);
    auto* record = new (fArena.Allocate(sizeof(Bookmark), alignof(Bookmark)))
        Bookmark(urlText, titleText, texts, isDir, level);
    bookmarks.AddItem(record);
    return *record;
}

const Bookmark& BookmarkHandler::AddFolder(
    std::string_view title, uint32 level, const RecordExtras& extras)
{
    const Bookmark& record = Add({}, title, extras, true, level);
    dirCount++;
    return record;
}

const Bookmark& BookmarkHandler::AddBookmark(
    std::string_view url, std::string_view title, uint32 level, const RecordExtras& extras)
{
    const Bookmark& record = Add(url, title, extras, false, level);
    urlCount++;
    return record;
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
    // The records are trivially destructible: freeing the arena is all.
    bookmarks.MakeEmpty();
    fArena.Release();
}
