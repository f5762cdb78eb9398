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
    importTally = {};
}

void BookmarkHandler::PassOver(PassedOver reason)
{
    importTally.passedOver[static_cast<size_t>(reason)]++;
}

ImportTally BookmarkHandler::ImportCounts() const
{
    ImportTally tally = importTally;
    const int32 count = CountRecords();
    for (int32 i = 0; i < count; i++)
        (RecordAt(i)->isDir ? tally.folders : tally.bookmarks)++;
    return tally;
}

void BookmarkHandler::BeginExport(bool walked)
{
    exportTally = {};
    exportTally.walked = walked;
}

void BookmarkHandler::CountExported(bool isDir, ExportKind kind)
{
    (isDir ? exportTally.folders : exportTally.bookmarks)[static_cast<size_t>(kind)]++;
}

void BookmarkHandler::EndExport()
{
    if (exportTally.walked)
        return;
    const int32 count = CountRecords();
    for (int32 i = 0; i < count; i++) {
        const Bookmark* record = RecordAt(i);
        if (record->IsSelected())
            CountExported(record->isDir, ExportKind::NotWritten);
    }
}

void BookmarkHandler::LoseWritten()
{
    for (auto* counts : { &exportTally.bookmarks, &exportTally.folders }) {
        for (ExportKind kind : { ExportKind::Written, ExportKind::Renamed }) {
            (*counts)[static_cast<size_t>(ExportKind::Failed)]
                += (*counts)[static_cast<size_t>(kind)];
            (*counts)[static_cast<size_t>(kind)] = 0;
        }
    }
}
