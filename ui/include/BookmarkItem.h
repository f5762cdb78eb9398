#pragma once
// One row of the selection list, mirroring one Bookmark record: a check box,
// a folder or page icon, the title and the URL.

#include <CLVEasyItem.h>

#include "BookmarkColumns.h"

class BBitmap;

class BookmarkItem : public CLVEasyItem {
public:
    BookmarkItem(const char* url, const char* title, bool isDir, bool checked, uint32 level);
    ~BookmarkItem() override;

    // Shows the check box ticked or crossed; the caller redraws the check cell.
    void SetChecked(bool value);

    const BBitmap* checkIcon;
    const BBitmap* kindIcon;
    bool checked;  // always equal to its record's `selected`
};
