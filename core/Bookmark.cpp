#include "Bookmark.h"

#include "FieldText.h"

Bookmark::Bookmark(const char* url_, const char* title_, const char* extra1_, const char* extra2_,
    const char* extra3_, const char* extra4_, const char* extra5_, bool isDir_, uint32 level_)
    : isDir(isDir_), selected(true), level(level_)
{
    set_field_text(url, url_);
    set_field_text(title, title_);
    set_field_text(extra1, extra1_);
    set_field_text(extra2, extra2_);
    set_field_text(extra3, extra3_);
    set_field_text(extra4, extra4_);
    set_field_text(extra5, extra5_);
}
