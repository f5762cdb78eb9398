#pragma once
// The ticks a freshly read list starts with, for the pair of stores chosen:
// what no other browser can open comes unticked, still listed, for the user
// to tick if it is wanted after all.

#include <string_view>

struct BookmarkHandler;

// A Firefox query ("place:sort=8&maxResults=10", its "Most Visited"): only
// Firefox runs it.
bool is_firefox_query(std::string_view url);
// Windows' recycle bin, which a Favorites tree copied from a drive may hold.
bool is_recycle_bin(std::string_view folderTitle);

// Unticks every Firefox query and every recycle bin with all it holds, unless
// the destination can carry them back into Firefox (a bookmark file, Firefox
// itself). Ticks nothing: what the import left unticked (a trash) stays so.
void untick_what_cannot_open(BookmarkHandler& state, bool destinationKeepsFirefoxQueries);
