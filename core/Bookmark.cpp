#include "Bookmark.h"

#include "BookmarkHandler.h"
#include "FieldText.h"

Bookmark::Bookmark(std::string_view url_, std::string_view title_, const RecordExtras& extras,
    bool isDir_, uint32 level_)
    : isDir(isDir_), selected(true), level(level_)
{
    set_field_text(url, url_);
    set_field_text(title, title_);
    set_field_text(extra1, extras.extra1);
    set_field_text(extra2, extras.extra2);
    set_field_text(extra3, extras.extra3);
    set_field_text(extra4, extras.extra4);
    set_field_text(extra5, extras.extra5);
}
