/*
 * Holds the records of a conversion and the tallies of its import and export. Folders and
 * bookmarks both enter through Add, which builds each record in the arena and lists its pointer in
 * order of arrival. An import reports what it skipped through PassOver; an export runs from
 * BeginExport through CountExported to EndExport, which settles the records that were never
 * reached.
 */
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
    const RecordExtras& extras, bool isDir, uint32 level, BrowserRoot root)
{
    const char* const texts[5] = { fArena.Copy(extras.extra1), fArena.Copy(extras.extra2),
        fArena.Copy(extras.extra3), fArena.Copy(extras.extra4), fArena.Copy(extras.extra5) };
    const char* const urlText = fArena.Copy(url);
    const char* const titleText = fArena.Copy(title);
    // Built by placement new in arena memory, so a record must never be deleted singly; it lives
    // until ClearRecords.
    auto* record = new (fArena.Allocate(sizeof(Bookmark), alignof(Bookmark)))
        Bookmark(urlText, titleText, texts, isDir, level, root);
    bookmarks.AddItem(record);
    return *record;
}

const Bookmark& BookmarkHandler::AddFolder(
    std::string_view title, uint32 level, const RecordExtras& extras, BrowserRoot root)
{
    const Bookmark& record = Add({}, title, extras, true, level, root);
    dirCount++;
    return record;
}

const Bookmark& BookmarkHandler::AddBookmark(
    std::string_view url, std::string_view title, uint32 level, const RecordExtras& extras)
{
    const Bookmark& record = Add(url, title, extras, false, level, BrowserRoot::None);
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
    // Every pointer got from Add or RecordAt dangles from here on, which is why the list is
    // emptied first.
    fArena.Release();
    importTally = {};
}

void BookmarkHandler::PassOver(PassedOver reason)
{
    importTally.passedOver[static_cast<size_t>(reason)]++;
}

ImportTally BookmarkHandler::ImportCounts() const
{
    // Works on a copy: folders and bookmarks are counted from the list at each call, so repeated
    // calls do not add up.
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
    // A walked export has reported its records through CountExported already; counting them here
    // would count them twice. Otherwise each selected record goes down as not written.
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
    // Moves both kinds of success into Failed, for bookmarks and folders apart: 3 written, 2
    // renamed and 1 failed become 0, 0 and 6.
    for (auto* counts : { &exportTally.bookmarks, &exportTally.folders }) {
        for (ExportKind kind : { ExportKind::Written, ExportKind::Renamed }) {
            (*counts)[static_cast<size_t>(ExportKind::Failed)]
                += (*counts)[static_cast<size_t>(kind)];
            (*counts)[static_cast<size_t>(kind)] = 0;
        }
    }
}
