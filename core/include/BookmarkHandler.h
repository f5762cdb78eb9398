#pragma once
// The one conversion state: the records of the last import, the two browsers
// and locations the user chose, and two counters of what the imports appended.

#include <string_view>

#include <List.h>
#include <Path.h>
#include <SupportDefs.h>

#include "BrowserRoot.h"
#include "ConversionTally.h"
#include "RecordArena.h"

struct Bookmark;

// The texts of a record beside its URL and title, as a bookmark file keeps
// them: the description, three dates as counts of seconds and the keyword.
struct RecordExtras {
    std::string_view extra1;
    std::string_view extra2;
    std::string_view extra3;
    std::string_view extra4;
    std::string_view extra5;
};

struct BookmarkHandler {
    BookmarkHandler();
    // Frees every record and text at once.
    ~BookmarkHandler();

    BookmarkHandler(const BookmarkHandler&) = delete;
    BookmarkHandler& operator=(const BookmarkHandler&) = delete;

    // Append a record and count it in dirCount or urlCount. Its texts are
    // copied whole into the arena, each up to its first NUL: the caller's may
    // go at once. A folder that is one of its browser's top folders says which.
    const Bookmark& AddFolder(std::string_view title, uint32 level, const RecordExtras& extras = {},
        BrowserRoot root = BrowserRoot::None);
    const Bookmark& AddBookmark(std::string_view url, std::string_view title, uint32 level,
        const RecordExtras& extras = {});
    int32 CountRecords() const;
    // The record at `index` in the list's order, or null outside it.
    Bookmark* RecordAt(int32 index) const;
    // Frees every record, its texts and what the import passed over; the counters go on counting.
    void ClearRecords();
    // The bytes the records and their texts take, for the benchmarks.
    size_t RecordBytes() const { return fArena.BytesHeld(); }

    // What the latest import passed over, and why; cleared with the records.
    void PassOver(PassedOver reason);
    // The latest import in numbers: the records it made and what it passed over.
    ImportTally ImportCounts() const;

    // Forgets what an earlier export did, before the next one starts; an
    // export walk does so too, and then counts each selected record's fate.
    void BeginExport(bool walked = false);
    void CountExported(bool isDir, ExportKind kind);
    // After an export: without a walk, every selected record counts as not written.
    void EndExport();
    // The records counted written were lost after all (the one file that
    // held them could not be replaced): they count as failed.
    void LoseWritten();
    const ExportTally& ExportCounts() const { return exportTally; }

    BList bookmarks;  // Bookmark*, in pre-order of the source tree, into the arena
    // The chosen stores by their browser codes, which the application gives
    // and the engine never reads; -1 until the application sets them.
    int32 importBrowser;
    int32 exportBrowser;
    BPath sourcePath;  // B_NO_INIT until a default or the user's choice is set
    BPath destinationPath;
    int32 urlCount;  // never reset: they count across imports
    int32 dirCount;

private:
    ImportTally importTally;  // only its passedOver: the records are counted as asked
    ExportTally exportTally;

    const Bookmark& Add(std::string_view url, std::string_view title, const RecordExtras& extras,
        bool isDir, uint32 level, BrowserRoot root);

    RecordArena fArena;
};

extern BookmarkHandler* BookHandler;
