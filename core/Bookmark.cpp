#include "Bookmark.h"

#include <type_traits>

// The arena frees records without running anything of theirs.
static_assert(std::is_trivially_destructible_v<Bookmark>);

Bookmark::Bookmark(const char* url_, const char* title_, const char* const (&extras)[5],
    bool isDir_, uint32 level_)
    : url(url_)
    , title(title_)
    , extra1(extras[0])
    , extra2(extras[1])
    , extra3(extras[2])
    , extra4(extras[3])
    , extra5(extras[4])
    , isDir(isDir_)
    , selected(true)
    , level(level_)
{
}
