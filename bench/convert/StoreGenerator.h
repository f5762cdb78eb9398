#pragma once
// Writes bookmark stores to convert: a folder tree of a given number of
// folders (ten below each, breadth first) with the bookmarks dealt out over
// them in turn, as NetPositive files with attributes or as Favorites files.

#include <string>

#include <SupportDefs.h>

struct StoreShape {
    int32 bookmarks;
    int32 folders;
};

// Both return an empty string on success, or what went wrong.
std::string WriteNetPositiveStore(const std::string& root, const StoreShape& shape);
std::string WriteExplorerStore(const std::string& root, const StoreShape& shape);
