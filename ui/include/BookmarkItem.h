#pragma once
// One row of the selection list, mirroring one Bookmark record: a check box,
// a folder or page icon, the title with the row's marks after it, and the URL.

#include <string>
#include <vector>

#include <CLVEasyItem.h>

#include "BookmarkColumns.h"

class BBitmap;
struct Bookmark;

class BookmarkItem : public CLVEasyItem {
public:
    // A row of copies of the texts.
    BookmarkItem(const char* url, const char* title, bool isDir, bool checked, uint32 level);
    // A row of the record as it is now, showing the record's own texts
    // without a copy: the list is emptied before the records are freed. A
    // title other than the record's own (an untitled bookmark's URL name)
    // is copied.
    BookmarkItem(const Bookmark& record, const char* shownTitle);
    ~BookmarkItem() override;

    // Shows the check box ticked or crossed; the caller redraws the check cell.
    void SetChecked(bool value);
    // The row's URL is met earlier in the source.
    void SetRepeat(bool value);
    bool IsRepeat() const { return repeat; }
    // The record's own title, without the marks the cell shows after it.
    std::string Title() const;
    // What the export will do with the row, as the preview found it: ""
    // (written under its own name), "already there" or "as <name>". True
    // when the text changed; the caller redraws the row.
    bool SetPreview(const std::string& text);

    const BBitmap* checkIcon;
    const BBitmap* kindIcon;
    bool checked;  // always equal to its record's `selected`

private:
    void Fill(const char* url, const char* title, bool isDir, bool copyUrl, bool copyTitle);
    void ShowMarks();

    bool repeat = false;
    std::string preview;
    size_t titleLength;  // of the record's own title, at the start of the title cell
};

// Marks as repeats the bookmark rows whose URL an earlier row has.
void mark_repeats(const std::vector<BookmarkItem*>& rows);
