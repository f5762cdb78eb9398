#pragma once
// One row of the selection list, mirroring one Bookmark record: a check box,
// a folder or page icon, the title and the URL.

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

    const BBitmap* checkIcon;
    const BBitmap* kindIcon;
    bool checked;  // always equal to its record's `selected`

private:
    void Fill(const char* url, const char* title, bool isDir, bool copyUrl, bool copyTitle);
};
