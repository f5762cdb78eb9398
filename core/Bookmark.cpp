#include "Bookmark.h"

#include <type_traits>

// The arena frees records without running anything of theirs.
static_assert(std::is_trivially_destructible_v<Bookmark>);
// Seven texts, the flags, the root mark and the level: a million records are
// held, so the mark takes no room of its own.
static_assert(sizeof(Bookmark) <= 7 * sizeof(const char*) + 8);

Bookmark::Bookmark(const char* url_, const char* title_, const char* const (&extras)[5],
    bool isDir_, uint32 level_, BrowserRoot root_)
    : url(url_)
    , title(title_)
    , extra1(extras[0])
    , extra2(extras[1])
    , extra3(extras[2])
    , extra4(extras[3])
    , extra5(extras[4])
    , isDir(isDir_)
    , selected(true)
    , root(root_)
    , level(level_)
{
}
